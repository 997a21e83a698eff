/*
 * Drives the sidebar through a real main window and compares what its rows, menus and date block
 * show with the stores and settings behind them. MainViewGround supplies the workspace manager and
 * a clock set to Wednesday 5 March 2025, 12:00 in Moscow; init() enters it and cleanup() leaves
 * it. Tests change a store or trigger a menu action, then read the widgets, the settings file, the
 * backup folder or the addresses caught by UrlCatcher. Effects that may arrive through the event
 * loop are awaited with the QTRY macros, the others are compared at once. Menus are filled by an
 * explicit rebuild or by the signal sent before opening, so most of them never appear on screen.
 */
#include "CaseStore.h"
#include "Clock.h"
#include "Settings.h"
#include "TestHome.h"
#include "TestMain.h"

#include "../window/MainViewWindow.h"
#include "AppTheme.h"
#include "Appearance.h"
#include "BackupMenu.h"
#include "ClockStyle.h"
#include "CourtController.h"
#include "DateAndClock.h"
#include "ExtraSheetView.h"
#include "L10n.h"
#include "MainView.h"
#include "PrefsRow.h"
#include "SettingsWatch.h"
#include "SideClock.h"
#include "SideRow.h"
#include "Sidebar.h"
#include "TaskStore.h"
#include "ThemeColors.h"
#include "TintedIcon.h"
#include "Toasts.h"
#include "ViewPalette.h"
#include "WidgetReload.h"
#include "Workspace.h"
#include "WorkspaceManager.h"
#include "WorkspaceWindow.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QSignalSpy>
#include <QToolButton>

using namespace Qt::Literals::StringLiterals;

namespace {

const QTimeZone kZone("Europe/Moscow");

// Wednesday 2025-03-05 in Moscow.
QDateTime local(int dayOffset, int hour)
{
    return QDateTime(QDate(2025, 3, 5).addDays(dayOffset), QTime(hour, 0), kZone).toUTC();
}

// The hearing is at 15:00 on the given day, counted from 5 March. With the clock at 12:00 a case
// for day 0 is therefore both today's and still to come. Without a day the case has no hearings.
CourtCase caseAt(std::optional<int> day, bool archived = false)
{
    CourtCase c = CourtCase::blank();
    if (day)
        c.hearings.append(Hearing::create(local(*day, 15)));
    c.archived = archived;
    return c;
}

// The done flag is set after creation, so a finished task otherwise starts out like an open one.
// No due date is a valid state, counted by the last of the task rows.
MatrixTask task(const QString &title, Quadrant q, std::optional<QDateTime> due, bool done = false)
{
    MatrixTask t = MatrixTask::create(title, q, due);
    t.done = done;
    return t;
}

// Finds the first action whose text matches exactly, in the language the menu was built in.
// Returns null if there is none, so callers that go on to use the action check it or rely on the
// item being there. Submenus are not searched.
QAction *actionNamed(QMenu *menu, const QString &text)
{
    for (QAction *a : menu->actions())
        if (a->text() == text)
            return a;
    return nullptr;
}

// The counts come in the order of the rows, so a test can compare the whole column in one go and
// also notice a missing or extra row.
QList<qint64> counts(const Sidebar &s)
{
    QList<qint64> out;
    for (const SideRow *row : s.rows())
        out.append(row->count());
    return out;
}

// Same order as counts(), so a position in one list names the row in the other.
QStringList titles(const Sidebar &s)
{
    QStringList out;
    for (const SideRow *row : s.rows())
        out.append(row->title());
    return out;
}

using Window = MainViewWindow;

// Catches the addresses the application asks the desktop to open.
class UrlCatcher : public QObject
{
    Q_OBJECT
public:
    UrlCatcher()
    {
        // Desktop handlers are registered per scheme for the whole process. From here on https and
        // file addresses reach open() instead of a browser or file manager. Qt calls the method by
        // its name, so it has to stay a slot and keep a single QUrl parameter.
        QDesktopServices::setUrlHandler(u"https"_s, this, "open");
        QDesktopServices::setUrlHandler(u"file"_s, this, "open");
    }
    ~UrlCatcher() override
    {
        // The handlers must go before the object does, or Qt would keep a receiver that no longer
        // exists.
        QDesktopServices::unsetUrlHandler(u"https"_s);
        QDesktopServices::unsetUrlHandler(u"file"_s);
    }
    // Addresses in the order of opening, which lets a test tell them apart by index.
    QList<QUrl> opened;
public Q_SLOTS:
    void open(const QUrl &url) { opened.append(url); }
};

} // namespace

// The sidebar of a real main window over real stores and settings: its filter rows and counts, the language
// and theme menus rebuilding the window, the backups menu writing files, the More menu, the date block and
// the place of the profile control.
class tst_Sidebar : public QObject
{
    Q_OBJECT

    MainViewGround m_ground;

private Q_SLOTS:
    void init()
    {
        // The direction is set before a test builds its window, since widgets take it from the
        // application.
        QApplication::setLayoutDirection(Qt::LeftToRight);
        m_ground.enter(kZone, local(0, 12));
        // The shared task store lives as long as the process, so tasks left by an earlier test are
        // dropped here.
        TaskStore::shared().setTasks({});
    }

    void cleanup() { m_ground.leave(); }

    void layoutTopToBottom()
    {
        Window w(*m_ground.manager);
        Sidebar &s = w.sidebar();
        QVERIFY(s.isVisible());
        QVERIFY(!s.profileControl());
        // The parts sit in nested containers, so each top edge is mapped into the sidebar's
        // coordinates before they are compared.
        const int date = s.dateAndClock()->mapTo(&s, QPoint()).y();
        const int firstRow = s.rows().first()->mapTo(&s, QPoint()).y();
        const int prefs = s.prefsRow()->mapTo(&s, QPoint()).y();
        const int motto = s.motto()->mapTo(&s, QPoint()).y();
        const int bottom = s.backupMenu()->mapTo(&s, QPoint()).y();
        QVERIFY(date < firstRow && firstRow < prefs && prefs < motto && motto < bottom);
        // The bottom row stands at the foot of the column.
        QVERIFY(s.height() - (bottom + s.backupMenu()->height()) < 12);
        QCOMPARE(s.motto()->text(), L(u"quote"_s));
        QCOMPARE(s.backupMenu()->text(), L(u"backups"_s));
        QCOMPARE(s.moreMenu()->text(), L(u"more"_s));
        // The menu's right edge must meet the sidebar's. x() counts from the parent, so this also
        // expects the bottom row to start at the sidebar's left edge.
        QCOMPARE(s.moreMenu()->x() + s.moreMenu()->width(), s.width());
    }

    void profileControlSlot()
    {
        Window w(*m_ground.manager);
        Sidebar &s = w.sidebar();
        // Created without a parent: the sidebar takes it over, shows it above the date block and
        // is responsible for deleting it.
        auto *control = new QLabel(u"profile"_s);
        s.setProfileControl(control);
        QCOMPARE(s.profileControl(), control);
        QVERIFY(control->isVisible());
        QVERIFY(control->mapTo(&s, QPoint()).y() < s.dateAndClock()->mapTo(&s, QPoint()).y());
        // QPointer turns null when the label is destroyed. It is checked without running the event
        // loop, so clearing the slot must delete the control at once; the plain pointer must not
        // be used afterwards.
        QPointer<QLabel> gone(control);
        s.setProfileControl(nullptr);
        QVERIFY(!gone);
        QVERIFY(!s.profileControl());
    }

    void hearingRowsFollowTheStore()
    {
        Window w(*m_ground.manager);
        Sidebar &s = w.sidebar();
        QCOMPARE(titles(s), (QStringList{L(u"hf.all"_s), L(u"hf.today"_s), L(u"hf.week"_s),
                                         L(u"hf.upcoming"_s), L(u"hf.past"_s), L(u"hf.archive"_s)}));
        // Parentheses make a list of six zeros here; braces would make the two-element list 6, 0.
        QCOMPARE(counts(s), QList<qint64>(6, 0));
        w.workspace->store().setCases(
            {caseAt(0), caseAt(3), caseAt(20), caseAt(-5), caseAt(std::nullopt), caseAt(2, true)});
        // All counts the five cases that are not archived, including the one without a hearing.
        // Today has day 0, the week days 0 and 3, upcoming days 0, 3 and 20, past day -5. The
        // archived case has a hearing on day 2, yet it is counted under the archive alone.
        QCOMPARE(counts(s), (QList<qint64>{5, 1, 2, 3, 1, 1}));
        // The search narrows the page, never the counts.
        w.view->setSearch(u"nothing matches"_s);
        QCOMPARE(counts(s), (QList<qint64>{5, 1, 2, 3, 1, 1}));
        w.workspace->store().setCases({caseAt(2, true)});
        QCOMPARE(counts(s), (QList<qint64>{0, 0, 0, 0, 0, 1}));
    }

    void rowsChooseTheFilter()
    {
        Window w(*m_ground.manager);
        Sidebar &s = w.sidebar();
        QVERIFY(s.rows().at(0)->isSelected());
        // Row 4 is the past filter, in the order listed by hearingRowsFollowTheStore().
        QTest::mouseClick(s.rows().at(4), Qt::LeftButton);
        QCOMPARE(w.view->hfilter(), HFilter::past);
        QVERIFY(s.rows().at(4)->isSelected());
        QVERIFY(!s.rows().at(0)->isSelected());

        // The other section's rows at once, their own filter kept apart.
        w.view->setSection(AppSection::matrix);
        // Changing the section replaces six rows by five, so row pointers taken earlier may be
        // stale. Rows are therefore fetched from the sidebar again for each check.
        QCOMPARE(s.rows().size(), 5);
        QCOMPARE(s.rows().at(3)->title(), L(u"f.important"_s));
        QVERIFY(s.rows().at(0)->isSelected());
        QTest::mouseClick(s.rows().at(3), Qt::LeftButton);
        QCOMPARE(w.view->filter(), Filter::important);
        QVERIFY(s.rows().at(3)->isSelected());

        // Going back must restore the hearings filter chosen before, and leave the one chosen for
        // the tasks untouched.
        w.view->setSection(AppSection::hearings);
        QCOMPARE(s.rows().size(), 6);
        QVERIFY(s.rows().at(4)->isSelected());
        QCOMPARE(w.view->filter(), Filter::important);
    }

    void taskRowsFollowTheStore()
    {
        Window w(*m_ground.manager);
        w.view->setSection(AppSection::matrix);
        Sidebar &s = w.sidebar();
        // Due at 09:00, three hours before the test's noon, and already done. It still belongs to
        // today, as that filter goes by the day.
        const MatrixTask doneToday = task(u"a"_s, Quadrant::doNow, local(0, 9), true);
        w.workspace->tasks().setTasks({doneToday, task(u"b"_s, Quadrant::plan, std::nullopt),
                                       task(u"c"_s, Quadrant::drop, local(1, 9))});
        // all, today, week, important, no date: the done task still counts.
        QCOMPARE(counts(s), (QList<qint64>{3, 1, 2, 2, 1}));
        w.workspace->tasks().toggle(doneToday.id);
        // Toggling makes the done task open again, and no number may move. Removing it then lowers
        // every row it was in: all, today, week and important, the last because of its doNow
        // quadrant. The row for tasks without a date stays at 1.
        QCOMPARE(counts(s), (QList<qint64>{3, 1, 2, 2, 1}));
        w.workspace->tasks().remove(doneToday.id);
        QCOMPARE(counts(s), (QList<qint64>{2, 0, 1, 1, 1}));
    }

    void newDayRefreshesCountsAndDate()
    {
        // One second before midnight: 23:00 plus 59 minutes and 59 seconds.
        Clock::setNow(local(0, 23).addSecs(59 * 60 + 59));
        Window w(*m_ground.manager);
        Sidebar &s = w.sidebar();
        w.workspace->store().setCases({caseAt(0)});
        QCOMPARE(s.rows().at(1)->count(), 1);
        const QString dayBefore = s.dateAndClock()->dayLabel()->text();
        QCOMPARE(dayBefore, u"5"_s);
        Clock::setNow(local(1, 0).addSecs(2));
        // The signal is sent by hand, so the test does not wait for a real midnight. Three seconds
        // have passed on the clock, and the hearing of the 5th is no longer today's.
        Q_EMIT w.view->dayChanged();
        QCOMPARE(s.rows().at(1)->count(), 0);
        QCOMPARE(s.dateAndClock()->dayLabel()->text(), u"6"_s);
    }

    void choosingALanguageRebuildsTheWindow()
    {
        Appearance appearance;
        appearance.apply();
        WorkspaceWindow window(m_ground.manager->workspace(Workspace::localID), *m_ground.manager, {},
                               TaskStore::shared());
        // Appearance knows nothing of the window; this connection is what turns its rebuild signal
        // into a new view. WorkspaceWindow is used here because it has that slot.
        connect(&appearance, &Appearance::rebuild, &window, &WorkspaceWindow::rebuildView);
        window.resize(1200, 760);
        window.show();
        // After the rebuild this pointer serves only for comparison by address. The old sidebar
        // and its prefs row may be gone by then and must not be read.
        const Sidebar *before = window.mainView()->sidebarContent();
        PrefsRow *prefs = before->prefsRow();
        QCOMPARE(prefs->languageButton()->text(), u"English"_s);
        QCOMPARE(prefs->languageButton()->toolTip(), L(u"language"_s));

        WidgetReload listener;
        // The spy is attached before the language is chosen, or the first reload request could be
        // missed.
        QSignalSpy reloads(&listener, &WidgetReload::reloadRequested);
        prefs->rebuildLanguageMenu();
        QAction *russian = actionNamed(prefs->languageMenu(), u"Русский"_s);
        QVERIFY(russian);
        QVERIFY(!russian->isChecked());
        QVERIFY(actionNamed(prefs->languageMenu(), u"English"_s)->isChecked());
        russian->trigger();
        QTRY_COMPARE(Settings::group().string(u"lang"_s), u"ru"_s);
        QTRY_VERIFY(window.mainView()->sidebarContent() != before);

        const Sidebar &after = *window.mainView()->sidebarContent();
        QCOMPARE(Langs::current(), Lang::ru);
        // The expected texts are looked up for Russian by name rather than through L(), which
        // follows the current language. A language that failed to switch would otherwise agree
        // with itself.
        QCOMPARE(after.rows().at(0)->title(), L10n::lookup(L10n::table(), u"hf.all"_s, Lang::ru));
        QCOMPARE(after.motto()->text(), L10n::lookup(L10n::table(), u"quote"_s, Lang::ru));
        QCOMPARE(after.backupMenu()->text(), L10n::lookup(L10n::table(), u"backups"_s, Lang::ru));
        QCOMPARE(after.prefsRow()->languageButton()->text(), u"Русский"_s);
        // Makes sure the two translations differ; if they were equal, the Russian comparison above
        // would prove nothing.
        QVERIFY(after.rows().at(0)->title() != L10n::lookup(L10n::table(), u"hf.all"_s, Lang::en));
        // Requests can be counted only if the listener managed to start listening, so the check is
        // left out otherwise.
        if (listener.isListening())
            QTRY_VERIFY(reloads.count() >= 1);

        // The current language chosen again: the key is written once more and the widgets asked again.
        after.prefsRow()->rebuildLanguageMenu();
        QAction *again = actionNamed(after.prefsRow()->languageMenu(), u"Русский"_s);
        QVERIFY(again);
        QVERIFY(again->isChecked());
        // The count is taken just before the second choice, so that only a request made after it
        // satisfies the check below.
        const qsizetype sent = reloads.count();
        again->trigger();
        QTRY_COMPARE(Settings(Settings::group().filePath()).string(u"lang"_s), u"ru"_s);
        if (listener.isListening())
            QTRY_VERIFY(reloads.count() > sent);
    }

    void choosingAThemeWritesIt()
    {
        Window w(*m_ground.manager);
        PrefsRow *prefs = w.sidebar().prefsRow();
        QCOMPARE(prefs->themeButton()->text(), AppThemes::name(AppTheme::ivory));
        prefs->rebuildThemeMenu();
        QCOMPARE(prefs->themeMenu()->actions().size(), 6);
        QAction *midnight = actionNamed(prefs->themeMenu(), AppThemes::name(AppTheme::midnight));
        QVERIFY(midnight);
        QSignalSpy changed(&SettingsWatch::shared(), &SettingsWatch::groupChanged);
        midnight->trigger();
        // Read through a separate Settings object on the same file, so the value must have reached
        // the file and not just the shared group.
        QTRY_COMPARE(Settings(Settings::group().filePath()).string(u"theme"_s), u"midnight"_s);
        // Each entry of the spy is the argument list of one signal. Looking for the list holding
        // "theme" allows reports about other keys to arrive as well.
        QTRY_VERIFY(changed.contains(QVariantList{u"theme"_s}));
        // The current theme is shared by the process, and this test itself expects ivory at its
        // start, so it is put back for those that follow.
        AppThemes::setCurrent(AppTheme::ivory);
    }

    void quickBackupWritesAFile()
    {
        Window w(*m_ground.manager);
        TaskStore::shared().setTasks({task(u"Позвонить в суд"_s, Quadrant::doNow, std::nullopt)});
        const QStringList before = TaskStore::backups();
        BackupMenu *menu = w.sidebar().backupMenu();
        menu->rebuildMenu();
        QAction *quick = actionNamed(menu->menu(), L(u"b.quick"_s));
        QVERIFY(quick);
        quick->trigger();

        // The name is made of the clock's local time to the second: 12-00-00 in Moscow, not the
        // 09-00-00 of UTC.
        const QString expected = TaskStore::backupDir() + u"/backup_2025-03-05_12-00-00.json"_s;
        QVERIFY(TaskStore::backups().contains(expected));
        // Two backups in the same second share one name. If a file of that name was already there,
        // it is written over and the number of files stays the same; otherwise it grows by one.
        QCOMPARE(TaskStore::backups().size(), before.contains(expected) ? before.size() : before.size() + 1);
        QFile file(expected);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // The title is in Cyrillic, so finding it in the decoded file also shows that the backup
        // is UTF-8 with the text left unescaped.
        QVERIFY(QString::fromUtf8(file.readAll()).contains(u"Позвонить в суд"_s));
        QTRY_COMPARE(Toasts::shared().message(), L(u"backup.ok"_s) + u"\nbackup_2025-03-05_12-00-00.json"_s);
    }

    void recentBackups_data()
    {
        QTest::addColumn<int>("made");
        QTest::addColumn<int>("listed");
        QTest::newRow("none") << 0 << 0;
        QTest::newRow("three") << 3 << 3;
        QTest::newRow("twelve") << 12 << 10;
    }
    void recentBackups()
    {
        QFETCH(int, made);
        QFETCH(int, listed);
        TaskStore::shared().setTasks({task(u"a"_s, Quadrant::plan, std::nullopt)});
        // Backups from earlier tests would be listed too, so the folder is emptied before the
        // counted ones are made.
        for (const QString &f : TaskStore::backups())
            QFile::remove(f);
        for (int i = 0; i < made; ++i) {
            // Each backup needs its own second, or it would get the name of the one before. Twelve
            // of them run from 12:00:01 to 12:00:12.
            Clock::advance(1);
            QVERIFY(TaskStore::shared().makeBackup());
        }
        Window w(*m_ground.manager);
        BackupMenu *menu = w.sidebar().backupMenu();
        menu->rebuildMenu();
        QAction *recent = actionNamed(menu->menu(), L(u"b.recent"_s));
        QVERIFY(recent && recent->menu());
        const QList<QAction *> items = recent->menu()->actions();
        // An empty list is shown as one disabled item that says so, not as an empty submenu.
        if (listed == 0) {
            QCOMPARE(items.size(), 1);
            QCOMPARE(items[0]->text(), L(u"b.none"_s));
            QVERIFY(!items[0]->isEnabled());
            return;
        }
        QCOMPARE(items.size(), listed);
        // Newest first, named by their date and time.
        const QDateTime newest = Clock::localNow();
        QCOMPARE(items[0]->text(), newest.toString(u"yyyy-MM-dd_HH-mm-ss"_s));
        // With twelve made and ten listed, the last item is nine seconds older than the newest:
        // 12:00:12 - 9 s = 12:00:03. The two oldest are left out.
        QCOMPARE(items[listed - 1]->text(), newest.addSecs(-(listed - 1)).toString(u"yyyy-MM-dd_HH-mm-ss"_s));
        for (QAction *a : items)
            QVERIFY(QFile::exists(a->data().toString()));
    }

    // A listed backup is restored only once the alert over the window is answered; cancelling keeps the
    // tasks.
    void restoreRecentAfterAsking()
    {
        const MatrixTask kept = task(u"В копии"_s, Quadrant::plan, std::nullopt);
        TaskStore::shared().setTasks({kept});
        QVERIFY(TaskStore::shared().makeBackup());
        TaskStore::shared().setTasks({task(u"Позже"_s, Quadrant::doNow, std::nullopt)});
        Window w(*m_ground.manager);
        BackupMenu *menu = w.sidebar().backupMenu();

        // Picks the newest backup and waits for the question it raises. The trigger has to return
        // while the alert is still open, so the alert must not run a blocking loop of its own.
        // Null means there was nothing to pick or no visible alert within the guard time.
        const auto alert = [&]() -> QMessageBox * {
            menu->rebuildMenu();
            QAction *recent = actionNamed(menu->menu(), L(u"b.recent"_s));
            if (!recent || !recent->menu() || recent->menu()->actions().isEmpty())
                return nullptr;
            recent->menu()->actions().first()->trigger();
            QMessageBox *box = nullptr;
            const bool shown = QTest::qWaitFor(
                [&] {
                    // The alert is searched by object name below the top-level window, so it has
                    // to be a descendant of that window.
                    box = menu->window()->findChild<QMessageBox *>(u"fileOpsRestoreAlert"_s);
                    return box && box->isVisible();
                },
                TestMain::hangGuardMs);
            return shown ? box : nullptr;
        };
        // Buttons are found by their translated text. False means no such button, which the
        // callers treat as a failure.
        const auto press = [](QMessageBox *box, const QString &text) {
            for (QAbstractButton *b : box->buttons())
                if (b->text() == text) {
                    b->click();
                    return true;
                }
            return false;
        };

        QMessageBox *box = alert();
        QVERIFY(box);
        QCOMPARE(box->windowModality(), Qt::WindowModal);
        QCOMPARE(box->text(), L(u"b.confirm"_s));
        QVERIFY(press(box, L(u"cancel"_s)));
        QCoreApplication::processEvents();
        QCOMPARE(TaskStore::shared().tasks().first().title, u"Позже"_s);

        // Carries out deletions queued by deleteLater(), which processEvents() leaves waiting, so
        // that the search for the second alert does not come upon the first.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        box = alert();
        QVERIFY(box);
        QVERIFY(press(box, L(u"restore"_s)));
        QCOMPARE(TaskStore::shared().tasks().size(), 1);
        // Comparing ids shows that the saved task itself came back, identity included, and not a
        // new one with the same title.
        QCOMPARE(TaskStore::shared().tasks().first().id, kept.id);
    }

    void showBackupsAndMoreMenu()
    {
        // Declared before the window, so it is destroyed after it and the handlers are in place as
        // long as the menus exist.
        UrlCatcher urls;
        Window w(*m_ground.manager);
        BackupMenu *menu = w.sidebar().backupMenu();
        menu->rebuildMenu();
        actionNamed(menu->menu(), L(u"showFinder"_s))->trigger();
        // Comparing the whole list also shows that nothing else has been opened so far.
        QCOMPARE(urls.opened, QList<QUrl>{QUrl::fromLocalFile(TaskStore::backupDir())});

        QMenu *more = w.sidebar().moreMenu()->menu();
        QSignalSpy extra(&w.sidebar(), &Sidebar::extraRequested);
        actionNamed(more, L(u"cal.title"_s))->trigger();
        actionNamed(more, L(u"fb.title"_s))->trigger();
        QCOMPARE(extra.size(), 2);
        QCOMPARE(extra[0][0].value<ExtraSheet>(), ExtraSheet::calendar);
        QCOMPARE(extra[1][0].value<ExtraSheet>(), ExtraSheet::feedback);
        // The window shows one of them at a time: the feedback sheet replaced the calendar sheet.
        QTRY_COMPARE(w.view->findChildren<ExtraSheetView *>(Qt::FindDirectChildrenOnly).size(), 1);
        ExtraSheetView *sheet = w.view->findChildren<ExtraSheetView *>(Qt::FindDirectChildrenOnly).first();
        QVERIFY(sheet->isVisible());
        QCOMPARE(sheet->model()->kind(), ExtraSheet::feedback);
        sheet->close();
        actionNamed(more, L(u"legal.privacy"_s))->trigger();
        actionNamed(more, L(u"legal.terms"_s))->trigger();
        // The file address from above plus the two pages: the calendar and feedback sheets open no
        // address.
        QCOMPARE(urls.opened.size(), 3);
        QCOMPARE(urls.opened[1].path(), u"/privacy"_s);
        QCOMPARE(urls.opened[2].path(), u"/terms"_s);
        QCOMPARE(urls.opened[1].scheme(), u"https"_s);
    }

    void dateBlock_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("hidden");
        QTest::addColumn<QString>("face");
        // As in the desk clock's own tests, a null string leaves the key unwritten. Unknown styles
        // fall back to the retro face and keep the clock visible; only "off" hides it.
        QTest::newRow("default") << QString() << false << u"retroClock"_s;
        QTest::newRow("flip") << u"flip"_s << false << u"flipClock"_s;
        QTest::newRow("analog") << u"analog"_s << false << u"analogClock"_s;
        QTest::newRow("nixie") << u"nixie"_s << false << u"retroClock"_s;
        QTest::newRow("unknown") << u"sundial"_s << false << u"retroClock"_s;
        QTest::newRow("off") << u"off"_s << true << QString();
    }
    void dateBlock()
    {
        QFETCH(QString, stored);
        QFETCH(bool, hidden);
        QFETCH(QString, face);
        if (!stored.isNull())
            Settings::group().setValue(u"clock"_s, stored);
        Window w(*m_ground.manager);
        DateAndClock *block = w.sidebar().dateAndClock();
        QCOMPARE(block->clockHidden(), hidden);
        QCOMPARE(block->clock()->isVisible(), !hidden);
        // Without the clock beside it the day number grows from 40 to 54 pixels.
        QCOMPARE(block->dayLabel()->font().pixelSize(), hidden ? 54 : 40);
        QCOMPARE(block->dayLabel()->text(), u"5"_s);
        QCOMPARE(block->monthLabel()->text(), u"March"_s);
        QCOMPARE(block->weekdayLabel()->text(), u"Wed"_s);
        QCOMPARE(block->styleButton()->toolTip(), L(u"clock.change"_s));
        // A clock that is off may have no face widget at all, so its name is not asked for in that
        // row.
        if (!hidden)
            QCOMPARE(block->clock()->faceWidget()->objectName(), face);
    }

    void menuIconsDrawnWhenOpened()
    {
        // The window is built without the menus' icons; each menu has them from its first opening on.
        Window w(*m_ground.manager);
        QMenu *more = w.sidebar().moreMenu()->menu();
        QMenu *backups = w.sidebar().backupMenu()->menu();
        // Counts the actions that have an icon; each comparison adds 0 or 1.
        const auto icons = [](QMenu *menu) {
            qsizetype n = 0;
            for (const QAction *a : menu->actions())
                n += !a->icon().isNull();
            return n;
        };
        QCOMPARE(icons(more), 0);
        QCOMPARE(icons(backups), 0);
        for (QMenu *menu : {more, backups}) {
            // popup() announces the opening and returns at once, which is enough for the icons to
            // be made. exec() would block the test here.
            menu->popup(w.sidebar().mapToGlobal(QPoint()));
            menu->hide();
        }
        QVERIFY(!actionNamed(more, L(u"cal.title"_s))->icon().isNull());
        QVERIFY(!actionNamed(more, L(u"fb.title"_s))->icon().isNull());
        // The legal entries have no icon even after opening, so a total for the menu would not
        // show which items got theirs.
        QVERIFY(actionNamed(more, L(u"legal.terms"_s))->icon().isNull());
        QVERIFY(!actionNamed(backups, L(u"showFinder"_s))->icon().isNull());
        const QImage drawn = actionNamed(more, L(u"fb.title"_s))->icon().pixmap(16).toImage();
        const QImage expected =
            TintedIcon::pixmap(u"lightbulb"_s, ViewPalette::color(ThemeColors::current().primaryInk), 16)
                .toImage();
        // QImage treats images of different formats as unequal, so both are converted first and
        // the comparison is about pixels.
        QCOMPARE(drawn.convertToFormat(QImage::Format_ARGB32_Premultiplied),
                 expected.convertToFormat(QImage::Format_ARGB32_Premultiplied));
        // Rebuilt after the opening, the items keep their icons.
        w.sidebar().backupMenu()->rebuildMenu();
        QVERIFY(!actionNamed(backups, L(u"showFinder"_s))->icon().isNull());
    }

    void clockStyleMenuShowsAHiddenClockAgain()
    {
        Settings::group().setValue(u"clock"_s, u"off"_s);
        Window w(*m_ground.manager);
        DateAndClock *block = w.sidebar().dateAndClock();
        QVERIFY(block->clockHidden());
        QMenu *menu = block->styleButton()->menu();
        // Announces the opening without showing the menu, which is when its items and ticks are
        // brought up to date.
        Q_EMIT menu->aboutToShow();
        QStringList texts;
        for (QAction *a : menu->actions())
            texts.append(a->isSeparator() ? u"-"_s : a->text());
        // Separators are written as "-", so the comparison fixes their place as well as the order
        // of the styles.
        QCOMPARE(texts, (QStringList{L(u"clock.retro"_s), L(u"clock.flip"_s), L(u"clock.analog"_s), u"-"_s,
                                     L(u"clock.off"_s)}));
        QVERIFY(actionNamed(menu, L(u"clock.off"_s))->isChecked());
        QVERIFY(!actionNamed(menu, L(u"clock.flip"_s))->isChecked());
        actionNamed(menu, L(u"clock.flip"_s))->trigger();
        QCOMPARE(Settings(Settings::group().filePath()).string(u"clock"_s), u"flip"_s);
        // No tick() is called in between: choosing a style must bring the clock back at once, with
        // the day number at its smaller size.
        QVERIFY(!block->clockHidden());
        QVERIFY(block->clock()->isVisible());
        QCOMPARE(block->clock()->faceWidget()->objectName(), u"flipClock"_s);
        QCOMPARE(block->dayLabel()->font().pixelSize(), 40);
    }
};

// The tests need widgets, a home folder of their own for settings and backups, and a session bus.
PELLANOR_TEST_MAIN(tst_Sidebar, .app = TestMain::App::widgets, .home = true, .sessionBus = true,
                   .dpi96 = true)
#include "tst_Sidebar.moc"
