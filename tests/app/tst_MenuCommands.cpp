/*
 * Runs the application inside the test process through AppRun, uses its menu by triggering actions
 * and by a shortcut, and checks the sheets, tasks, backups and settings that result. Two slots
 * need no running application: one compares the command table, the other builds the menu that
 * works without a window. Each slot starts in a fresh home, and the run is reset after it. Two
 * kinds of task store must be told apart: the shared one, which the task commands change, and the
 * one belonging to the workspace a window shows.
 */
#include "AppRun.h"
#include "Settings.h"
#include "TestMain.h"

#include "AppTheme.h"
#include "BackupBundle.h"
#include "CourtController.h"
#include "CourtSheet.h"
#include "FileMenu.h"
#include "L10n.h"
#include "MenuCommands.h"
#include "Profiles.h"
#include "RecordCoder.h"
#include "SettingsWatch.h"
#include "TaskStore.h"
#include "VelmoraApp.h"
#include "WindowRoot.h"
#include "Workspace.h"
#include "WorkspaceManager.h"

#include <QFile>
#include <QFileDialog>
#include <QMenu>
#include <QMenuBar>

using namespace Qt::Literals::StringLiterals;

using Command = MenuCommands::Command;
// Allows the command type as a test column. It has to stand outside any namespace and before the
// first use in a table.
Q_DECLARE_METATYPE(MenuCommands::Command)

namespace {

// An online profile on a server that is never reached.
const SavedProfile kProfile{u"https://127.0.0.1:9"_s, u"lawyer@example.com"_s};

// Null as long as the window has no menu bar or the bar is empty, which
// courtCommandsWaitForTheController uses as a sign that the content has not come. The application
// menu is the first one in the bar.
QMenu *appMenu(WindowRoot *w)
{
    const QWidget *bar = w->menuWidget();
    const QList<QAction *> menus = bar ? bar->actions() : QList<QAction *>();
    return menus.isEmpty() ? nullptr : menus.first()->menu();
}

// Looks the action up anew on each call. Callers should not keep the pointer, because a change of
// language replaces the menu; while there is none, the result is null.
QAction *command(WindowRoot *w, Command c)
{
    QMenu *menu = appMenu(w);
    return menu ? FileMenu::action(menu, c) : nullptr;
}

} // namespace

// The command group of the application menu: which command is offered when, the commands acting on the
// window whose menu it is, the task commands on the local database's tasks whatever profile the window shows,
// and the language and theme choices.
class tst_MenuCommands : public QObject
{
    Q_OBJECT

    AppRun m_run;

private Q_SLOTS:
    // File panels are then Qt's own widgets, which the tests can find and close without depending
    // on the desktop's picker.
    void initTestCase() { QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs); }

    void init() { AppRun::freshHome(); }

    // Ends each slot without a run left over, so the next fresh home is not prepared under one
    // from the slot before.
    void cleanup() { m_run.reset(); }

    void table_data()
    {
        QTest::addColumn<Command>("cmd");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QKeySequence>("shortcut");
        // Tells whether the command works with no window open. The first four rows need a window's
        // court part; the other seven deal with tasks and backups alone.
        QTest::addColumn<bool>("withoutWindow");
        QTest::newRow("add act") << Command::addAct << u"Add court act…"_s << QKeySequence(u"Ctrl+Shift+A"_s)
                                 << false;
        QTest::newRow("paste link") << Command::pasteLink << u"Paste link…"_s
                                    << QKeySequence(u"Ctrl+Shift+L"_s) << false;
        // An empty key sequence means that the command has no shortcut.
        QTest::newRow("hearings CSV")
            << Command::hearingsCSV << u"Export hearings to CSV (Excel)…"_s << QKeySequence() << false;
        QTest::newRow("hearings ICS") << Command::hearingsICS << u"Export hearings to calendar (.ics)…"_s
                                      << QKeySequence(u"Ctrl+Shift+K"_s) << false;
        QTest::newRow("backup") << Command::backup << u"Create backup"_s << QKeySequence(u"Ctrl+Shift+B"_s)
                                << true;
        QTest::newRow("to folder") << Command::backupToFolder << u"Save backup to folder…"_s
                                   << QKeySequence(u"Ctrl+Shift+S"_s) << true;
        QTest::newRow("restore") << Command::restoreFile << u"Restore from file…"_s
                                 << QKeySequence(u"Ctrl+Shift+R"_s) << true;
        QTest::newRow("JSON") << Command::exportJSON << u"Export JSON…"_s << QKeySequence(u"Ctrl+E"_s)
                              << true;
        QTest::newRow("CSV") << Command::exportCSV << u"Export tasks to CSV (Excel)…"_s << QKeySequence()
                             << true;
        QTest::newRow("import") << Command::importFile << u"Import / restore from file…"_s
                                << QKeySequence(u"Ctrl+O"_s) << true;
        QTest::newRow("clear") << Command::clearDone << u"Delete completed"_s << QKeySequence() << true;
    }
    void table()
    {
        QFETCH(Command, cmd);
        QFETCH(QString, text);
        QFETCH(QKeySequence, shortcut);
        QFETCH(bool, withoutWindow);
        QCOMPARE(MenuCommands::text(cmd), text);
        QCOMPARE(MenuCommands::item(cmd).shortcut, shortcut);
        // The second argument says whether there is a window; with one, every command in the table
        // is enabled.
        QVERIFY(MenuCommands::isEnabled(cmd, true));
        QCOMPARE(MenuCommands::isEnabled(cmd, false), withoutWindow);
        // Both answers have to agree, or the menu without a window would offer a disabled command
        // or leave out a usable one.
        QCOMPARE(MenuCommands::windowless().contains(cmd), withoutWindow);
    }

    void menuOrder()
    {
        VelmoraApp &app = m_run.start();
        // The menu arrives with the window's content, so it cannot be read before the window is
        // ready.
        WindowRoot *w = AppRun::ready(app.windows().first());
        QVERIFY(w);
        QMenu *menu = appMenu(w);
        QVERIFY(menu);
        QStringList texts;
        // Dividers become "-", so their places are compared together with the texts.
        for (QAction *a : menu->actions())
            texts.append(a->isSeparator() ? u"-"_s : a->text());
        const qsizetype first = texts.indexOf(u"Add court act…"_s);
        // Also catches -1, which indexOf gives when the text is not in the menu.
        QVERIFY(first > 0);
        // Right after the new-window item, with the dividers between the blocks.
        QCOMPARE(texts.mid(first - 2, 2), (QStringList{L(u"w.trayOpen"_s), u"-"_s}));
        // Eighteen entries: eleven commands, two submenus and five dividers. A new command changes
        // this count as well as the list.
        QCOMPARE(texts.mid(first, 18),
                 (QStringList{u"Add court act…"_s, u"Paste link…"_s, u"Export hearings to CSV (Excel)…"_s,
                              u"Export hearings to calendar (.ics)…"_s, u"-"_s, u"Create backup"_s,
                              u"Save backup to folder…"_s, u"Restore from file…"_s, u"-"_s, u"Export JSON…"_s,
                              u"Export tasks to CSV (Excel)…"_s, u"Import / restore from file…"_s, u"-"_s,
                              u"Delete completed"_s, u"-"_s, u"Language"_s, u"Theme"_s, u"-"_s}));
        QMenu *languages = FileMenu::languageMenu(menu);
        QCOMPARE(languages->actions().size(), 16);
        // Positions matter beyond this slot: pickersWriteTheSettings picks Russian by index 1 here
        // and midnight by index 5 in the theme list.
        QCOMPARE(languages->actions().at(1)->text(), Langs::name(Lang::ru));
        QCOMPARE(languages->actions().at(2)->data().toString(), u"hy"_s);
        QVERIFY(languages->actions().first()->isChecked());
        QMenu *themes = FileMenu::themeMenu(menu);
        QStringList raw;
        for (QAction *a : themes->actions())
            raw.append(a->data().toString());
        QCOMPARE(raw, (QStringList{u"ivory"_s, u"classic"_s, u"sage"_s, u"sepia"_s, u"graphite"_s,
                                   u"midnight"_s}));
    }

    void commandsActOnTheirWindow()
    {
        VelmoraApp &app = m_run.start();
        WindowRoot *a = AppRun::ready(app.windows().first());
        // Opened second, so a command that went to the first window instead of its own would be
        // noticed.
        WindowRoot *b = AppRun::ready(app.openMainWindow(u"local"_s));
        QVERIFY(a && b);
        QVERIFY(command(b, Command::pasteLink)->isEnabled());
        command(b, Command::pasteLink)->trigger();
        QVERIFY(b->court()->sheet());
        QCOMPARE(b->court()->sheet()->kind(), CourtSheet::Kind::link);
        // Chosen from the menu, the sheet belongs to no particular case yet.
        QCOMPARE(b->court()->sheet()->caseId(), std::nullopt);
        QVERIFY(!a->court()->sheet());

        // The shortcut of the window that has the focus.
        a->activateWindow();
        // Both windows have the same shortcut in their menus, and Qt gives it to the active one.
        // The activation arrives through the event loop, so it must be awaited before the key is
        // sent.
        QVERIFY(QTest::qWaitForWindowActive(a, TestMain::hangGuardMs));
        QTest::keyClick(a, Qt::Key_L, Qt::ControlModifier | Qt::ShiftModifier);
        QVERIFY(a->court()->sheet());
        QCOMPARE(a->court()->sheet()->kind(), CourtSheet::Kind::link);
    }

    void courtCommandsWaitForTheController()
    {
        VelmoraApp &app = m_run.start();
        WindowRoot *w = app.openMainWindow(u"local"_s);
        // The menu comes with the window's content, after its first paint.
        if (!w->hasContent()) {
            QVERIFY(!appMenu(w));
            // Chosen anyway (a command racing the first paint), it does nothing.
            FileMenu::perform(Command::pasteLink, nullptr, TaskStore::shared(), w);
        }
        QVERIFY(AppRun::ready(w));
        QVERIFY(command(w, Command::addAct)->isEnabled());
        QVERIFY(command(w, Command::hearingsICS)->isEnabled());
        // The early choice is dropped, not stored: no sheet appears once the content has come.
        QVERIFY(!w->court()->sheet());
    }

    void taskCommandsUseTheLocalTasks()
    {
        MatrixTask done = MatrixTask::create(u"готово"_s, Quadrant::plan);
        done.done = true;
        // One open and one done task here against a single done task in the profile, so the counts
        // below tell which store was used.
        QList<MatrixTask> local{MatrixTask::create(u"local task"_s, Quadrant::doNow), done};
        TaskStore::shared().setTasks(local);
        // Written before the start, so the profile is already saved when a window is opened by its
        // id.
        QVERIFY(Profiles::write({kProfile}));
        VelmoraApp &app = m_run.start();
        WindowRoot *w = AppRun::ready(app.openMainWindow(kProfile.id()));
        QVERIFY(w);
        QCOMPARE(w->workspace()->id(), kProfile.id());
        TaskStore &own = w->workspace()->tasks();
        // Compared by address: if both were the same store, the checks below could not tell them
        // apart.
        QVERIFY(&own != &TaskStore::shared());
        own.setTasks({done});

        // Only the increase is checked, so backups that already exist do not matter.
        const qsizetype before = TaskStore::backups().size();
        command(w, Command::backup)->trigger();
        QCOMPARE(TaskStore::backups().size(), before + 1);
        const auto bundle = BackupBundle::decode([] {
            QFile f(TaskStore::backups().first());
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        }());
        QVERIFY(bundle);
        // Two tasks, the open one first, identify the shared store; the profile's store holds only
        // one.
        QCOMPARE(bundle->tasks.size(), 2);
        QCOMPARE(bundle->tasks.first().title, u"local task"_s);

        command(w, Command::clearDone)->trigger();
        QCOMPARE(TaskStore::shared().tasks().size(), 1);
        QCOMPARE(own.tasks().size(), 1); // the profile's own done task stays

        // The panels open over the window whose menu was used.
        command(w, Command::importFile)->trigger();
        QFileDialog *panel = nullptr;
        // The panel may appear in a later pass of the event loop. Searching below w also proves
        // that it belongs to this window.
        QVERIFY(QTest::qWaitFor([&] { return (panel = w->findChild<QFileDialog *>()) != nullptr; },
                                TestMain::hangGuardMs));
        QCOMPARE(panel->fileMode(), QFileDialog::ExistingFile);
        // Nothing is imported, and no panel stays open for the next slot.
        panel->reject();
    }

    void windowlessCommands()
    {
        QMenu tray;
        // The store is passed as a function, so the menu can ask for it when a command runs.
        FileMenu::addWindowless(&tray, []() -> TaskStore & { return TaskStore::shared(); });
        QStringList texts;
        for (QAction *a : tray.actions())
            if (!a->isSeparator())
                texts.append(a->text());
        // The same seven commands that table_data marks as working without a window.
        QCOMPARE(texts.size(), 7);
        QCOMPARE(texts.first(), u"Create backup"_s);
        QCOMPARE(texts.last(), u"Delete completed"_s);
        MatrixTask done = MatrixTask::create(u"done"_s, Quadrant::drop);
        done.done = true;
        // Set after the menu was built, so the command must act on the tasks present when it is
        // triggered.
        TaskStore::shared().setTasks({done});
        FileMenu::action(&tray, Command::clearDone)->trigger();
        QVERIFY(TaskStore::shared().tasks().isEmpty());
        // No window at all: the panel opens on its own.
        FileMenu::action(&tray, Command::exportCSV)->trigger();
        QFileDialog *panel = nullptr;
        // The panel has no parent window and is therefore looked for among the top-level widgets.
        // The visibility test passes over a dialog that is closed but not yet deleted.
        QVERIFY(QTest::qWaitFor(
            [&] {
                for (QWidget *top : QApplication::topLevelWidgets())
                    if ((panel = qobject_cast<QFileDialog *>(top)) && panel->isVisible())
                        return true;
                return false;
            },
            TestMain::hangGuardMs));
        panel->reject();
    }

    void pickersWriteTheSettings()
    {
        VelmoraApp &app = m_run.start();
        WindowRoot *w = AppRun::ready(app.windows().first());
        QVERIFY(w);
        FileMenu::languageMenu(appMenu(w))->actions().at(1)->trigger(); // Русский
        // The setting is written within the trigger itself and can be checked at once; the renewed
        // menu follows through the event loop and has to be waited for.
        QCOMPARE(Settings::group().string(u"lang"_s), u"ru"_s);
        // Every window's menu comes back in the new language.
        QTRY_COMPARE(command(w, Command::backup) ? command(w, Command::backup)->text() : QString(),
                     L(u"m.backup"_s));
        QCOMPARE(Langs::current(), Lang::ru);
        QVERIFY(FileMenu::languageMenu(appMenu(w))->actions().at(1)->isChecked());

        FileMenu::themeMenu(appMenu(w))->actions().at(5)->trigger();
        QCOMPARE(Settings::group().string(u"theme"_s), u"midnight"_s);
        // The menu is looked up twice on each try, because it may be replaced while waiting; a
        // missing theme menu counts as not ready yet instead of being dereferenced.
        QTRY_VERIFY(FileMenu::themeMenu(appMenu(w)) &&
                    FileMenu::themeMenu(appMenu(w))->actions().at(5)->isChecked());
    }
};

PELLANOR_TEST_MAIN(tst_MenuCommands, .app = TestMain::App::widgets, .home = true, .dpi96 = true)
#include "tst_MenuCommands.moc"
