// The profile switcher and its panel in real windows: what the panel offers for the local database and for an
// online profile, switching the window and recording "lastProfile", opening a profile in a new window, the
// account sheets, removing a profile only after the user agreed, and the demonstration's own opening.
#include "ProfileWindowBed.h"
#include "Settings.h"
#include "TestMain.h"

#include "CloudSync.h"
#include "CourtSheetView.h"
#include "DateText.h"
#include "Icons.h"
#include "L10n.h"
#include "PauseTimer.h"
#include "ProfilePanel.h"
#include "ProfileRow.h"
#include "ProfileStatusLine.h"
#include "ServerSheet.h"
#include "SettingsWatch.h"
#include "Sidebar.h"

#include <QJsonObject>
#include <QLabel>
#include <QMenu>
#include <QSignalSpy>
#include <QToolButton>

using Item = ProfileMenuModel::Item;

// Each slot starts from the window that first() gives, which is on the local database, and drives
// it with mouse clicks or switchProfile. A switch builds new content, so the switcher and the
// panel have to be fetched again after it, and a panel that has closed must be opened again before
// its buttons are used.
class tst_ProfileSwitcher : public ProfileWindowTest
{
    Q_OBJECT

    // Opens the panel the way the user does.
    static ProfilePanel *openPanel(WindowRoot *w)
    {
        // Looked up on each call and not kept, because a profile switch replaces the window's
        // switcher along with its content.
        ProfileSwitcher *s = ProfileWindowBed::switcher(w);
        if (!s)
            return nullptr;
        QTest::mouseClick(s, Qt::LeftButton, {}, s->rect().center());
        // There is no waiting here: the panel has to be visible as soon as the click returns. Null
        // stands for no switcher, no panel or a hidden one, so callers check the result before
        // they use it.
        return s->panel() && s->panel()->isVisible() ? s->panel() : nullptr;
    }

    // Finds a row by profile id and not by position, so a test does not depend on the order of the
    // rows. An id that the panel does not list gives null.
    static ProfileRow *row(ProfilePanel *panel, const QString &id)
    {
        for (ProfileRow *r : panel->rows())
            if (r->entry().id == id)
                return r;
        return nullptr;
    }

    // Looks for a label by object name at any depth under the row. A missing label gives an empty
    // string, so a comparison with the expected text fails instead of crashing.
    static QString rowText(ProfileRow *r, const char *name)
    {
        auto *l = r->findChild<QLabel *>(QString::fromLatin1(name));
        return l ? l->text() : QString();
    }

private Q_SLOTS:
    void localWindowPanel()
    {
        WindowRoot *w = first();
        ProfileSwitcher *s = ProfileWindowBed::switcher(w);
        QVERIFY(s);
        // The switcher heads the sidebar.
        QCOMPARE(ProfileWindowBed::view(w)->sidebarContent()->profileControl(), s);
        QCOMPARE(s->name(), u"Local database"_s);
        QCOMPARE(s->statusLine()->info().text, u"This device"_s);
        QCOMPARE(s->toolTip(), u"Switch database: local or online accounts"_s);

        ProfilePanel *panel = openPanel(w);
        QVERIFY(panel);
        QVERIFY(s->isPanelShown());
        const QList<ProfileRow *> rows = panel->rows();
        // The local database comes first, then the two online profiles. The shortcut digit is the
        // row's position counted from one, so rows[0] shows Ctrl+Alt+1 and rows[2] shows
        // Ctrl+Alt+3.
        QCOMPARE(rows.size(), 3);
        QCOMPARE(rowText(rows[0], "rowTitle"), u"Local database"_s);
        QCOMPARE(rowText(rows[0], "rowSubtitle"), u"This device"_s);
        QCOMPARE(rows[0]->hintText(), QKeySequence(u"Ctrl+Alt+1"_s).toString(QKeySequence::NativeText));
        QVERIFY(rows[0]->findChild<QLabel *>(u"rowCheckmark"_s));
        QCOMPARE(rowText(rows[1], "rowTitle"), ProfileWindowBed::anna);
        QCOMPARE(rowText(rows[1], "rowSubtitle"), u"127.0.0.1"_s);
        // The mark must be absent, not just hidden: findChild would find a hidden label too.
        QVERIFY(!rows[1]->findChild<QLabel *>(u"rowCheckmark"_s));
        QCOMPARE(rows[2]->hintText(), QKeySequence(u"Ctrl+Alt+3"_s).toString(QKeySequence::NativeText));

        // Every symbol of the avatars and the menu has a picture.
        for (const QString &symbol :
             {u"internaldrive"_s, u"cloud"_s, u"checkmark"_s, u"macwindow.badge.plus"_s})
            QVERIFY2(!Icons::icon(symbol).isNull(), qPrintable(symbol));

        // The local database: add an account and copy; no account, sync or removal.
        QVERIFY(panel->actionButton(Item::addAccount));
        QCOMPARE(panel->actionButton(Item::addAccount)->text(), u"Add online account…"_s);
        // A null button means that the panel does not offer the action for this profile.
        QVERIFY(!panel->actionButton(Item::account));
        QVERIFY(!panel->actionButton(Item::syncNow));
        QVERIFY(!panel->actionButton(Item::remove));
        QToolButton *copy = panel->copyButton();
        QVERIFY(copy);
        QStringList targets;
        for (QAction *a : copy->menu()->actions())
            targets.append(a->text());
        // Both the order and the exact text count: two spaces, a middle dot, two spaces, then the
        // host. The local database is the source of the copy, so it is not among the targets.
        QCOMPARE(targets, QStringList({ProfileWindowBed::anna + u"  \u00b7  127.0.0.1"_s,
                                       ProfileWindowBed::boris + u"  \u00b7  127.0.0.1"_s}));

        // Hover follows the pointer; leaving a row the next one has taken does not clear it.
        QVERIFY(!rows[1]->isHovered());
        // The rows' signals are emitted directly, so the check does not depend on where the real
        // pointer is.
        Q_EMIT rows[1]->entered(rows[1]->entry().id);
        QCOMPARE(panel->hover(), rows[1]->entry().id);
        Q_EMIT rows[2]->entered(rows[2]->entry().id);
        // By now the panel holds the id of rows[2]. The id that leaves is that of rows[1], so the
        // two differ and the hover has to stay.
        Q_EMIT rows[1]->left(rows[1]->entry().id);
        QCOMPARE(panel->hover(), rows[2]->entry().id);
        QVERIFY(rows[2]->isHovered() && !rows[1]->isHovered());
    }

    void pickingAnotherProfileSwitchesTheWindow()
    {
        WindowRoot *w = first();
        // A QPointer turns null when its object is destroyed, so it serves both to compare the
        // controllers and to wait, further down, for the old one to go.
        QPointer<CourtController> oldCourt = w->court();
        ProfilePanel *panel = openPanel(w);
        QVERIFY(panel);
        // The spy has to exist before the click, or a build that happens during the click would go
        // uncounted.
        QSignalSpy built(w, &WindowRoot::contentBuilt);
        QTest::mouseClick(row(panel, m_w.borisId), Qt::LeftButton, {}, QPoint(4, 4));
        QCOMPARE(built.count(), 1);
        QCOMPARE(w->pid(), m_w.borisId);
        QCOMPARE(w->workspace()->id(), m_w.borisId);
        QCOMPARE(ProfileWindowBed::lastProfile(), m_w.borisId);
        QVERIFY(w->court() != oldCourt.data());
        QCOMPARE(w->windowTitle(), u"Pellanor — "_s + ProfileWindowBed::boris);
        // The new content has a switcher of its own naming the profile, its panel closed.
        ProfileSwitcher *s = ProfileWindowBed::switcher(w);
        // This is the new content's switcher; a pointer taken before the click would belong to the
        // content that was replaced.
        QVERIFY(s);
        QCOMPARE(s->name(), ProfileWindowBed::boris);
        QVERIFY(!s->isPanelShown());
        QTRY_VERIFY(!oldCourt);
        // The status follows the profile's sync.
        QTRY_COMPARE(s->statusLine()->info().dot, ProfileStatusInfo::Dot::plan);
        // Only the beginning is compared, so the check does not depend on what follows the word.
        QVERIFY(s->statusLine()->info().text.startsWith(u"Synced "_s));
    }

    void pickingTheCurrentRowOnlyCloses()
    {
        WindowRoot *w = first();
        // The value is no profile's id, so any write of "lastProfile" would show. With "local"
        // here, a needless rewrite of the same value would pass unnoticed.
        Settings::app().setValue(u"lastProfile"_s, u"elsewhere"_s);
        ProfilePanel *panel = openPanel(w);
        QVERIFY(panel);
        // Closing and destruction are separate steps: the switcher must report the panel closed at
        // once, while the object itself may live a little longer.
        QPointer<ProfilePanel> guard(panel);
        QSignalSpy built(w, &WindowRoot::contentBuilt);
        QTest::mouseClick(row(panel, u"local"_s), Qt::LeftButton, {}, QPoint(4, 4));
        QVERIFY(!ProfileWindowBed::switcher(w)->isPanelShown());
        QTRY_VERIFY(!guard);
        // Counted after the wait for the panel's end, so a rebuild that came late through the
        // event loop would be caught as well.
        QCOMPARE(built.count(), 0);
        QCOMPARE(ProfileWindowBed::lastProfile(), u"elsewhere"_s);
    }

    void newWindowButtonOpensProfileBeside()
    {
        WindowRoot *w = first();
        ProfilePanel *panel = openPanel(w);
        QVERIFY(panel);
        // The click goes to the button inside the row; a click on the row itself would switch this
        // window instead.
        QTest::mouseClick(row(panel, m_w.annaId)->newWindowButton(), Qt::LeftButton);
        QCOMPARE(m_w.app->windows().size(), 2);
        WindowRoot *second = ProfileWindowBed::ready(m_w.app->windows().last());
        QVERIFY(second);
        QCOMPARE(second->pid(), m_w.annaId);
        QCOMPARE(w->pid(), u"local"_s);
        QVERIFY(!ProfileWindowBed::switcher(w)->isPanelShown());
        QVERIFY(ProfileWindowBed::switcher(second));
    }

    void onlineWindowActions()
    {
        WindowRoot *w = first();
        // The switch comes before the panel is opened, since the actions on offer depend on the
        // window's profile.
        w->switchProfile(m_w.annaId);
        ProfilePanel *panel = openPanel(w);
        QVERIFY(panel);
        QVERIFY(panel->actionButton(Item::account));
        QVERIFY(panel->actionButton(Item::syncNow));
        QVERIFY(panel->actionButton(Item::remove));
        QCOMPARE(panel->actionButton(Item::remove)->text(), u"Remove profile from this device…"_s);

        // The buttons act once the panel has gone, not while it is on screen.
        QTest::mouseClick(panel->actionButton(Item::account), Qt::LeftButton);
        QVERIFY(!ProfileWindowBed::switcher(w)->isPanelShown());
        QVERIFY(!w->court()->sheet());
        // Fires the waiting pause by hand. The check above can then show that nothing had happened
        // yet, and the test need not sit through the delay.
        PauseTimer::fireAll();
        QTRY_VERIFY(w->court()->sheet());
        QCOMPARE(w->court()->sheet()->kind(), CourtSheet::Kind::server);
        // Without this the next wait for a sheet would be met at once by the one still open.
        w->court()->setSheet(std::nullopt);

        panel = openPanel(w);
        QTest::mouseClick(panel->actionButton(Item::addAccount), Qt::LeftButton);
        PauseTimer::fireAll();
        QTRY_VERIFY(w->court()->sheet());
        QCOMPARE(w->court()->sheet()->kind(), CourtSheet::Kind::addAccount);
        w->court()->setSheet(std::nullopt);

        // Sync now runs a pass on the server.
        QTRY_VERIFY(w->workspace()->sync()->isIdle());
        // The order matters: a pass still running from the profile switch could send its own GET
        // api/cases after the list was cleared and be taken for the one the button starts.
        m_h.clearRequests();
        panel = openPanel(w);
        QTest::mouseClick(panel->actionButton(Item::syncNow), Qt::LeftButton);
        PauseTimer::fireAll();
        QTRY_VERIFY(m_h.requestLines(u"api/cases"_s).contains(u"GET api/cases"_s));
    }

    void removeCancelledKeepsEverything()
    {
        WindowRoot *w = first();
        w->switchProfile(m_w.annaId);
        ProfilePanel *panel = openPanel(w);
        QVERIFY(panel);
        // Made before the click so that it is in place when the question appears. It presses the
        // named button and keeps the texts for the checks below.
        AlertAnswer answer(u"Cancel"_s);
        QTest::mouseClick(panel->actionButton(Item::remove), Qt::LeftButton);
        QTRY_VERIFY(answer.answered);
        QCOMPARE(answer.text, u"Remove “%1” from this device?"_s.arg(ProfileWindowBed::anna));
        QCOMPARE(answer.info, L(u"prof.removeInfo"_s));
        // Placed in the desktop's own order.
        answer.buttons.sort();
        // Sorting puts Cancel before Remove on any desktop, so this checks which buttons there are
        // and not where they stand.
        QCOMPARE(answer.buttons, QStringList({u"Cancel"_s, u"Remove"_s}));
        // Gives a removal that was merely queued the chance to run before the state is checked.
        QCoreApplication::processEvents();
        QCOMPARE(w->pid(), m_w.annaId);
        QCOMPARE(ProfileWindowBed::lastProfile(), m_w.annaId);
        // Only online profiles are counted here. The local database is not one of them, though it
        // has a row in the panel and an entry in allIDs().
        QCOMPARE(m_w.manager().profiles().size(), 2);
        QCOMPARE(Profiles::all().size(), 2);
        QVERIFY(w->workspace()->sync() && !w->workspace()->sync()->isPurged());
    }

    void removeConfirmedShowsLocalAtOnce()
    {
        WindowRoot *w = first();
        w->switchProfile(m_w.annaId);
        // A second window on the same profile falls back when the removal has gone through.
        WindowRoot *other = ProfileWindowBed::ready(m_w.app->openMainWindow(m_w.annaId));
        QVERIFY(other);
        ProfilePanel *panel = openPanel(w);
        QVERIFY(panel);
        // Connected before the click, so the signal is counted however soon the removal ends.
        QSignalSpy removed(&m_w.actions(), &ProfileActions::removed);
        AlertAnswer answer(u"Remove"_s);
        QTest::mouseClick(panel->actionButton(Item::remove), Qt::LeftButton);
        QTRY_VERIFY(answer.answered);
        QTRY_COMPARE(w->pid(), u"local"_s);
        QCOMPARE(ProfileWindowBed::lastProfile(), u"local"_s);
        QTRY_COMPARE(removed.count(), 1);
        QCOMPARE(removed.first().first().toString(), m_w.annaId);
        QCOMPARE(m_w.manager().allIDs(), QStringList({u"local"_s, m_w.borisId}));
        // Only the first window was acted on; this one has to leave the removed profile by itself,
        // which may take some turns of the event loop.
        QTRY_COMPARE(other->pid(), u"local"_s);
        // Gone from every panel.
        QCOMPARE(openPanel(other)->rows().size(), 2);
    }

    // A failure too long for one line under the name wraps to a second one; one too long for two gives up its
    // middle, with the whole text in the switcher's tip. What failed and since when stay in sight.
    void failureTextIsNeverCutSilently_data()
    {
        QTest::addColumn<QString>("lang");
        QTest::addColumn<QJsonObject>("answer");
        // True when the text has to be shown complete on two lines, false when its middle has to
        // be left out.
        QTest::addColumn<bool>("whole");
        const QJsonObject fault{{"status"_L1, 500}, {"body"_L1, "fault"_L1}};
        const QJsonObject longCode{
            {"status"_L1, 400},
            {"json"_L1,
             QJsonObject{{"error"_L1, "the_server_turned_the_request_away_for_reasons_of_its_own"_L1}}}};
        QTest::newRow("fault, English") << u"en"_s << fault << true;
        QTest::newRow("fault, Russian") << u"ru"_s << fault << true;
        QTest::newRow("long code, English") << u"en"_s << longCode << false;
    }
    void failureTextIsNeverCutSilently()
    {
        QFETCH(QString, lang);
        QFETCH(QJsonObject, answer);
        QFETCH(bool, whole);
        Langs::setCurrent(*Langs::fromCode(lang));
        SettingsWatch::shared().check();
        WindowRoot *w = first();
        w->switchProfile(m_w.annaId);
        CloudSync *sync = w->workspace()->sync();
        // A pass that ended well is the starting point, so the failure seen later can only come
        // from the pass requested under the rule.
        QTRY_VERIFY(sync->isIdle() && sync->status().kind() == CloudSyncStatus::Kind::ok);
        QVERIFY(m_h.rule(QJsonObject{{"path"_L1, "api/cases"_L1}, {"answer"_L1, answer}}));
        sync->requestSync();
        // Both kinds of answer, status 500 and status 400, must end in the same offline state.
        QTRY_VERIFY(sync->isIdle() && sync->status().kind() == CloudSyncStatus::Kind::offline);
        m_h.clearRules();

        ProfileSwitcher *s = ProfileWindowBed::switcher(w);
        const ProfileStatusLine *line = s->statusLine();
        // Built from the status's own time with the same formatter, so the expected ending follows
        // the language of the row.
        const QString since = DateText::format(sync->status().at(), u"jm"_s);
        const QString text = line->info().text;
        QVERIFY(text.endsWith(since));
        const QFontMetrics fm(line->font());
        // The height follows the width only after the layout has run, hence the wait before
        // anything is measured.
        QTRY_COMPARE(line->height(), line->heightForWidth(line->width()));
        // Checks the test's own data: a text that fits one line would make the wrapping checks
        // below meaningless.
        QVERIFY2(fm.horizontalAdvance(text) > line->width(), "fits one line: nothing to show");
        // One full line height plus one line step. With a font height of 15 and a leading of 1,
        // the step is 16 and the two lines take 31.
        QCOMPARE(line->height(), fm.height() + fm.lineSpacing()); // two lines
        QVERIFY(line->shownText().endsWith(since));
        QCOMPARE(line->shownText() == text, whole);
        QVERIFY(line->shownText().startsWith(text.left(8)));
        // The tip carries the full text only when the line had to shorten it.
        QCOMPARE(s->shownToolTip().contains(text), !whole);
        // The language holds for the whole process, and other tests here compare English texts.
        Langs::setCurrent(Lang::en);
        SettingsWatch::shared().check();
    }

    // Two profiles of one e-mail on two servers of one host: the rows, the account sheet and the window
    // titles add the port; a profile without a twin keeps the host alone.
    void profilesOfOneEmailOnTwoServersAreToldApart()
    {
        // A second server on the same host, so only the port tells its profile from the first one.
        TestServer other;
        QString why;
        QVERIFY2(other.start(&why), qPrintable(why));
        other.session(ProfileWindowBed::anna);
        const ProfileActions::SignInResult r = QCoro::waitFor(m_w.actions().signIn(
            other.url(0), ProfileWindowBed::anna, QString::fromLatin1(TestServer::password), false, true,
            other.fingerprint()));
        QVERIFY2(r.ok(), qPrintable(r.message));
        const QString otherId = r.profile->id();
        const QString here = u"127.0.0.1:"_s + QString::number(m_h.port());
        const QString there = u"127.0.0.1:"_s + QString::number(other.port());

        WindowRoot *w = first();
        ProfilePanel *panel = openPanel(w);
        QVERIFY(panel);
        QCOMPARE(rowText(row(panel, m_w.annaId), "rowSubtitle"), here);
        QCOMPARE(rowText(row(panel, otherId), "rowSubtitle"), there);
        // This profile shares the host too, but no other one has its e-mail, so the port is left
        // out: the e-mail and the host must both match.
        QCOMPARE(rowText(row(panel, m_w.borisId), "rowSubtitle"), u"127.0.0.1"_s);
        ProfileWindowBed::switcher(w)->setPanelShown(false);

        w->switchProfile(m_w.annaId);
        QCOMPARE(w->windowTitle(), u"Pellanor — "_s + ProfileWindowBed::anna + u" · "_s + here);
        QVERIFY(ProfileWindowBed::switcher(w)->findChild<QLabel *>(u"profileName"_s)->text().endsWith(here));
        w->court()->setSheet(CourtSheet::server());
        MainView *view = ProfileWindowBed::view(w);
        QTRY_VERIFY(view->sheetView());
        // The cast gives null for any other kind of sheet, so the check below also proves which
        // sheet was opened.
        auto *sheet = qobject_cast<ServerSheet *>(view->sheetView()->content());
        QVERIFY(sheet);
        QCOMPARE(sheet->model()->accountHost(), here);
        w->court()->setSheet(std::nullopt);

        w->switchProfile(otherId);
        QCOMPARE(w->windowTitle(), u"Pellanor — "_s + ProfileWindowBed::anna + u" · "_s + there);
        w->switchProfile(m_w.borisId);
        QCOMPARE(w->windowTitle(), u"Pellanor — "_s + ProfileWindowBed::boris);
        w->switchProfile(Workspace::localID);
        // The second server ends with this function, so its profile must have no pass under way by
        // then. A workspace that is no longer open counts as finished, and testing that first
        // avoids a null pointer.
        QTRY_VERIFY(!m_w.manager().openWorkspace(otherId) ||
                    m_w.manager().openWorkspace(otherId)->sync()->isIdle());
    }

    void demonstrationOpensThePanelByItself()
    {
        WindowRoot *w = first();
        ProfileHost *host = ProfileWindowBed::host(w);
        const WindowContext context = ProfileWindowBed::view(w)->context();
        ProfileSwitcher plain(host, context, {u"Velmora"_s});
        plain.show();
        QVERIFY(!plain.isDemoScheduled());
        // The switch is recognised among other arguments and their values, and not only in first
        // place.
        ProfileSwitcher demo(host, context, {u"Velmora"_s, u"--theme"_s, u"sage"_s, u"--demo-profiles"_s});
        QVERIFY(!demo.isDemoScheduled());
        demo.show();
        QVERIFY(demo.isDemoScheduled());
        QCOMPARE(demo.demoDelay(), ProfileSwitcher::demoDelayMs);
        QCOMPARE(ProfileSwitcher::demoDelayMs, 7000);
        // Showing the switcher only sets the opening up. The test reads the delay and does not
        // wait the seven seconds, so the panel has to be closed still.
        QVERIFY(!demo.isPanelShown());
    }
};

PELLANOR_TEST_MAIN(tst_ProfileSwitcher, .app = TestMain::App::widgets, .dpi96 = true)
#include "tst_ProfileSwitcher.moc"
