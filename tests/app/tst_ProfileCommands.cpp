// The Profile menu of the menu bar in real windows: its items for the local database and an online profile,
// switching by its items and by Ctrl+Alt+digit, acting on the window it belongs to and on that window's
// profile at the moment of the choice, copying after the confirmation, and removing only after the user
// agreed.
#include "ProfileWindowBed.h"
#include "Settings.h"
#include "TestMain.h"

#include "AppTheme.h"
#include "CaseStore.h"
#include "L10n.h"
#include "ProfileCommands.h"
#include "SettingsWatch.h"
#include "Sidebar.h"

#include <QMenuBar>
#include <QSignalSpy>

using Item = ProfileMenuModel::Item;

// The tests count on the list order local, anna, boris: profileAction(0), (1) and (2) stand for
// them and carry Ctrl+Alt+1, 2 and 3.
class tst_ProfileCommands : public ProfileWindowTest
{
    Q_OBJECT

    static ProfileCommands *menu(WindowRoot *w)
    {
        // Null until the window has a menu bar, which windowWithoutContentOffersNothing uses as a
        // check in itself.
        return w->menuWidget() ? w->menuWidget()->findChild<ProfileCommands *>() : nullptr;
    }

    // Separators are left out, so the result holds only what the user can read, in menu order.
    static QStringList texts(const QList<QAction *> &actions)
    {
        QStringList out;
        for (QAction *a : actions)
            if (!a->isSeparator())
                out.append(a->text());
        return out;
    }

    // Simulated shortcuts need an active window, so this waits for activation and returns false
    // when the time limit passes. Callers wrap it in QVERIFY to stop before sending keys to the
    // wrong window.
    static bool activate(WindowRoot *w)
    {
        w->activateWindow();
        w->raise();
        return QTest::qWaitForWindowActive(w, TestMain::hangGuardMs);
    }

private Q_SLOTS:
    void itemsForLocalAndOnlineWindows()
    {
        WindowRoot *w = first();
        ProfileCommands *m = menu(w);
        QVERIFY(m);
        QCOMPARE(m->title(), u"Profile"_s);
        // The expected layout comes from the model, given the same profile and online flag as the
        // window. The item order itself is tested with ProfileMenuModel.
        QCOMPARE(m->layout(), ProfileMenuModel(m_w.manager(), u"local"_s, false).menuItems());
        // action() gives null for an item the menu lacks; these three belong to online profiles.
        QVERIFY(!m->action(Item::account) && !m->action(Item::syncNow) && !m->action(Item::remove));
        QCOMPARE(m->action(Item::switchTo)->text(), u"Open in this window"_s);
        QVERIFY(m->action(Item::copyAll)->isEnabled());
        // The copy menu leaves out the window's own profile, here the local database, while the
        // new-window menu below lists all three.
        QCOMPARE(texts(m->copyMenu()->actions()),
                 QStringList({ProfileWindowBed::anna + u"  \u00b7  127.0.0.1"_s,
                              ProfileWindowBed::boris + u"  \u00b7  127.0.0.1"_s}));
        QCOMPARE(texts(m->newWindowMenu()->actions()),
                 QStringList({u"Local database  \u00b7  This device"_s,
                              ProfileWindowBed::anna + u"  \u00b7  127.0.0.1"_s,
                              ProfileWindowBed::boris + u"  \u00b7  127.0.0.1"_s}));
        QCOMPARE(m->profileAction(0)->shortcut(), QKeySequence(u"Ctrl+Alt+1"_s));
        QCOMPARE(m->profileAction(2)->shortcut(), QKeySequence(u"Ctrl+Alt+3"_s));
        // The profiles' icons come with the menu's first opening, not with the window.
        QVERIFY(m->profileAction(0)->icon().isNull());
        // popup() returns without waiting for a choice, so the menu can be opened and closed again
        // within the test.
        m->popup(w->mapToGlobal(QPoint()));
        m->hide();
        QVERIFY(!m->profileAction(0)->icon().isNull());
        QVERIFY(!m->profileAction(2)->icon().isNull());

        // The same menu follows the window to an online profile.
        w->switchProfile(m_w.annaId);
        // The pointer fetched before the switch is used again on purpose: the menu object stays
        // and only its items change.
        QVERIFY(m->action(Item::account) && m->action(Item::syncNow) && m->action(Item::remove));
        QCOMPARE(m->action(Item::remove)->text(), u"Remove profile from this device…"_s);
        QCOMPARE(texts(m->copyMenu()->actions()),
                 QStringList({u"Local database  \u00b7  This device"_s,
                              ProfileWindowBed::boris + u"  \u00b7  127.0.0.1"_s}));
        m->action(Item::account)->trigger();
        QVERIFY(w->court()->sheet());
        QCOMPARE(w->court()->sheet()->kind(), CourtSheet::Kind::server);
    }

    void windowWithoutContentOffersNothing()
    {
        WindowRoot *w = m_w.app->openMainWindow(m_w.annaId);
        // Its menu bar and content come after its first paint; a theme chosen before then gives it the bar.
        QVERIFY(!w->hasContent());
        QVERIFY(!menu(w));
        AppThemes::setCurrent(AppTheme::classic);
        // Makes the application notice the changed theme now, so the bar appears while the window
        // still has no content.
        SettingsWatch::shared().check();
        QVERIFY(!w->hasContent());
        QVERIFY(menu(w));
        QCOMPARE(menu(w)->layout(), ProfileMenuModel::noWindowItems());
        QCOMPARE(texts(menu(w)->actions()), QStringList({u"No open window"_s}));
        QVERIFY(!menu(w)->actions().first()->isEnabled());
        // Once the content is ready, the placeholder item gives way to the full menu of the online
        // profile.
        QVERIFY(ProfileWindowBed::ready(w));
        QCOMPARE(menu(w)->layout(), ProfileMenuModel(m_w.manager(), m_w.annaId, true).menuItems());
        // The theme is an application-wide setting, so it is put back for the tests that follow.
        AppThemes::setCurrent(AppTheme::ivory);
        SettingsWatch::shared().check();
    }

    void itemsActOnTheirOwnWindow()
    {
        WindowRoot *a = first();
        WindowRoot *b = ProfileWindowBed::ready(m_w.app->openMainWindow(m_w.annaId));
        QVERIFY(b);
        // Index 2 is boris. Only window b may move to him, although the recorded last profile is
        // shared by both windows.
        menu(b)->profileAction(2)->trigger();
        QCOMPARE(b->pid(), m_w.borisId);
        QCOMPARE(a->pid(), u"local"_s);
        QCOMPARE(ProfileWindowBed::lastProfile(), m_w.borisId);

        // The keys reach the menu of the active window only.
        QVERIFY(activate(a));
        // Ctrl+Alt+2 is index 1, anna. Window b has the same shortcut in its own menu and must
        // stay on boris.
        QTest::keyClick(a, Qt::Key_2, Qt::ControlModifier | Qt::AltModifier);
        QCOMPARE(a->pid(), m_w.annaId);
        QCOMPARE(b->pid(), m_w.borisId);
        QCOMPARE(ProfileWindowBed::lastProfile(), m_w.annaId);

        // Sync now and the sheets act on the window's profile as it is now.
        menu(a)->action(Item::addAccount)->trigger();
        // The sheet must open on the court of the window whose menu was used, not on the other
        // one.
        QVERIFY(a->court()->sheet());
        QVERIFY(!b->court()->sheet());
    }

    void currentProfileKeyOnlyRecordsIt()
    {
        WindowRoot *w = first();
        QVERIFY(activate(w));
        // A value that matches no profile makes the write visible. Had "local" been there already,
        // the check below would pass even if the key did nothing.
        Settings::app().setValue(u"lastProfile"_s, u"elsewhere"_s);
        QSignalSpy built(w, &WindowRoot::contentBuilt);
        // The QPointer turns null if the controller is destroyed. Together with the zero count of
        // contentBuilt, this shows that choosing the current profile leaves the content as it was.
        QPointer<CourtController> court = w->court();
        QTest::keyClick(w, Qt::Key_1, Qt::ControlModifier | Qt::AltModifier);
        QCOMPARE(ProfileWindowBed::lastProfile(), u"local"_s);
        QCOMPARE(built.count(), 0);
        QCOMPARE(w->court(), court.data());
    }

    void copyGoesToTheChosenProfileAfterConfirmation()
    {
        WindowRoot *w = first();
        CourtCase c = ProfileTest::newCase(u"А40-77/2025"_s);
        w->workspace()->store().upsert(c);
        QStringList asked;
        bool agree = false;
        // Both locals are captured by reference, so setting agree to true later changes the answer
        // without installing another callback. Returning false cancels the copy.
        m_w.actions().setConfirm([&](const ProfileActions::CopyQuestion &q) {
            asked.append(q.message);
            return agree;
        });
        QAction *toAnna = menu(w)->copyMenu()->actions().first();
        // The action carries the target's id as its data. Checking it first makes sure that the
        // first entry really is anna.
        QCOMPARE(toAnna->data().toString(), m_w.annaId);

        // Cancelled: nothing copied.
        toAnna->trigger();
        QCOMPARE(asked.size(), 1);
        QVERIFY(asked.first().contains(ProfileWindowBed::anna));
        // Lets queued work run, so that a copy started in spite of the refusal would have a chance
        // to show up in the check below.
        QCoreApplication::processEvents();
        QVERIFY(!ProfileTest::findIn(m_w.manager().workspace(m_w.annaId)->store().cases(), c.id));

        agree = true;
        // The spy exists before the trigger, so the signal is counted even if it comes at once.
        // Its second argument is the id of the target profile.
        QSignalSpy finished(&m_w.actions(), &ProfileActions::copyFinished);
        toAnna->trigger();
        QTRY_COMPARE(finished.count(), 1);
        QCOMPARE(finished.first().at(1).toString(), m_w.annaId);
        QVERIFY(ProfileTest::findIn(m_w.manager().workspace(m_w.annaId)->store().cases(), c.id));
        // Only the chosen target receives the case; boris, the other possible target, must not.
        QVERIFY(!ProfileTest::findIn(m_w.manager().workspace(m_w.borisId)->store().cases(), c.id));
    }

    void languageChangeRebuildsMenuAndSwitcher()
    {
        WindowRoot *w = first();
        w->switchProfile(m_w.annaId);
        // The old switcher may be deleted during the rebuild. A QPointer then reads as null
        // instead of dangling, and the later comparison with the new switcher still works.
        QPointer<ProfileSwitcher> oldSwitcher = ProfileWindowBed::switcher(w);
        Langs::setCurrent(Lang::ru);
        // Setting the language alone is not enough here; this check makes the open window react
        // and rebuild its texts.
        SettingsWatch::shared().check();
        ProfileCommands *m = menu(w);
        QVERIFY(m);
        QCOMPARE(m->title(), L(u"prof.menu"_s));
        QCOMPARE(m->action(Item::switchTo)->text(), L(u"prof.switch"_s));
        // The menu adds the ellipsis itself, so the translated string is compared with the
        // character appended.
        QCOMPARE(m->action(Item::remove)->text(), L(u"prof.remove"_s) + u'\u2026');
        ProfileSwitcher *s = ProfileWindowBed::switcher(w);
        QVERIFY(s && s != oldSwitcher.data());
        QCOMPARE(s->toolTip(), L(u"prof.menuHint"_s));
        // The sidebar must hold the new switcher too, not a reference to the replaced one.
        QCOMPARE(ProfileWindowBed::view(w)->sidebarContent()->profileControl(), s);
        // Both still act on the window.
        m->profileAction(0)->trigger();
        QCOMPARE(w->pid(), u"local"_s);
        QCOMPARE(ProfileWindowBed::switcher(w)->name(), L(u"prof.local"_s));
        Langs::setCurrent(Lang::en);
        SettingsWatch::shared().check();
    }

    void removeAsksFirst()
    {
        WindowRoot *w = first();
        w->switchProfile(m_w.borisId);
        ProfileCommands *m = menu(w);
        {
            // The answer has to be set up before the trigger, because the trigger does not return
            // until the alert is closed. The inner scope ends this answer before the next one,
            // with a different button, is created.
            AlertAnswer answer(u"Cancel"_s);
            m->action(Item::remove)->trigger(); // runs the alert at once, answered from the event loop
            QVERIFY(answer.answered);
            QCOMPARE(answer.text, u"Remove “%1” from this device?"_s.arg(ProfileWindowBed::boris));
        }
        QCOMPARE(w->pid(), m_w.borisId);
        QCOMPARE(ProfileWindowBed::lastProfile(), m_w.borisId);
        // profiles() counts saved online profiles only, so anna and boris make 2, while allIDs()
        // below also includes the local database.
        QCOMPARE(m_w.manager().profiles().size(), 2);

        QSignalSpy removed(&m_w.actions(), &ProfileActions::removed);
        // The second round agrees. The window has to leave boris before his data goes, so its
        // profile is checked before waiting for the removed signal.
        AlertAnswer answer(u"Remove"_s);
        m->action(Item::remove)->trigger();
        QVERIFY(answer.answered);
        // The window shows the local database before the removal has finished.
        QCOMPARE(w->pid(), u"local"_s);
        QCOMPARE(ProfileWindowBed::lastProfile(), u"local"_s);
        QTRY_COMPARE(removed.count(), 1);
        QCOMPARE(m_w.manager().allIDs(), QStringList({u"local"_s, m_w.annaId}));
        // The profile has left the menu.
        QTRY_COMPARE(texts(m->newWindowMenu()->actions()).size(), 2);
        QVERIFY(!m->profileAction(2));
    }
};

PELLANOR_TEST_MAIN(tst_ProfileCommands, .app = TestMain::App::widgets, .dpi96 = true)
#include "tst_ProfileCommands.moc"
