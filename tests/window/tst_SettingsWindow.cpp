// The settings window offscreen: each control writes its setting at once, a second window and a second
// process see it; the reminders switch asks for permission on every change and rebuilds the reminders once;
// the clock picker shows only offered styles; the backups list, "Create now" and restore.
#include "Clock.h"
#include "Settings.h"
#include "TestHome.h"
#include "TestMain.h"

#include "L10n.h"
#include "MatrixTask.h"
#include "Notifier.h"
#include "PauseTimer.h"
#include "RecordCoder.h"
#include "SettingsView.h"
#include "SettingsWindow.h"
#include "TaskStore.h"
#include "Toasts.h"
#include "WorkspaceManager.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QStyle>
#include <QStyleOptionButton>

using namespace Qt::Literals::StringLiterals;

namespace {

// What another process reads from a settings file: the JSON value of `key`, as text.
QString readByAnotherProcess(const QString &file, const QString &key)
{
    QProcess p;
    p.start(u"python3"_s, {u"-c"_s,
                           u"import json,sys; v=json.load(open(sys.argv[1])).get(sys.argv[2]); "
                           "print(json.dumps(v))"_s,
                           file, key});
    if (!p.waitForFinished(TestMain::hangGuardMs) || p.exitCode() != 0)
        return u"<failed>"_s;
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

// Clicks a check box on its box, not on the empty space its row leaves beside the text.
void clickBox(QCheckBox *box)
{
    QStyleOptionButton option;
    option.initFrom(box);
    const QRect r = box->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, box);
    QTest::mouseClick(box, Qt::LeftButton, Qt::NoModifier, r.center());
}

// Chooses the entry at `index` with the keyboard, as a user would: Home, then Down.
void chooseWithKeys(QComboBox *box, int index)
{
    box->setFocus();
    QTest::keyClick(box, Qt::Key_Home);
    for (int i = 0; i < index; ++i)
        QTest::keyClick(box, Qt::Key_Down);
}

// The restore alert shown over `window`, once it is up.
QMessageBox *restoreAlert(QWidget *window)
{
    QMessageBox *box = nullptr;
    const bool shown = QTest::qWaitFor(
        [&] {
            box = window->findChild<QMessageBox *>(u"fileOpsRestoreAlert"_s);
            return box && box->isVisible();
        },
        TestMain::hangGuardMs);
    return shown ? box : nullptr;
}

// Answers the alert with the button named `text`; false when it has no such button.
bool press(QMessageBox *box, const QString &text)
{
    for (QAbstractButton *b : box->buttons())
        if (b->text() == text) {
            b->click();
            return true;
        }
    return false;
}

} // namespace

class tst_SettingsWindow : public QObject
{
    Q_OBJECT

    std::unique_ptr<Notifier> m_notifier;
    std::unique_ptr<WorkspaceManager> m_manager;

    std::unique_ptr<SettingsWindow> open()
    {
        auto w = std::make_unique<SettingsWindow>(TaskStore::shared(), m_manager.get(), m_notifier.get());
        w->show();
        return w;
    }

private Q_SLOTS:
    void init()
    {
        m_manager.reset();
        m_notifier.reset();
        TestHome::clear();
        Langs::setCurrent(Lang::en);
        TaskStore::shared().setTasks({});
        m_notifier = std::make_unique<Notifier>();
        m_manager = std::make_unique<WorkspaceManager>(m_notifier.get());
    }
    void cleanup() { PauseTimer::setManual(false); }

    void cleanupTestCase()
    {
        m_manager.reset();
        m_notifier.reset();
    }

    void fixedSize()
    {
        const auto w = open();
        QCOMPARE(w->size(), QSize(SettingsWindow::width, SettingsWindow::height));
        QVERIFY(w->view());
    }

    // A choice made in one window is in the shared settings file at once: a second window shows it and a
    // second process reads it.
    void eachPickerWritesItsSetting_data()
    {
        QTest::addColumn<QString>("picker");
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        QTest::newRow("language ru") << u"languagePicker"_s << 1 << u"lang"_s << u"ru"_s;
        QTest::newRow("language hy") << u"languagePicker"_s << 2 << u"lang"_s << u"hy"_s;
        QTest::newRow("language hi") << u"languagePicker"_s << 15 << u"lang"_s << u"hi"_s;
        QTest::newRow("theme sepia") << u"themePicker"_s << 3 << u"theme"_s << u"sepia"_s;
        QTest::newRow("theme midnight") << u"themePicker"_s << 5 << u"theme"_s << u"midnight"_s;
        QTest::newRow("clock flip") << u"clockPicker"_s << 1 << u"clock"_s << u"flip"_s;
        QTest::newRow("clock off") << u"clockPicker"_s << 3 << u"clock"_s << u"off"_s;
    }

    void eachPickerWritesItsSetting()
    {
        QFETCH(QString, picker);
        QFETCH(int, index);
        QFETCH(QString, key);
        QFETCH(QString, value);
        const auto first = open();
        chooseWithKeys(first->view()->findChild<QComboBox *>(picker), index);

        QCOMPARE(Settings::group().string(key), value);
        QCOMPARE(readByAnotherProcess(Settings::group().filePath(), key), u'"' + value + u'"');
        const auto second = open();
        auto *box = second->view()->findChild<QComboBox *>(picker);
        QCOMPARE(box->currentIndex(), index);
        QCOMPARE(box->currentData().toString(), value);
    }

    // Language and theme reach open windows and the widgets without rewriting the task file: a task the
    // widget ticked off meanwhile stays ticked off.
    void languageChoiceLeavesTheTaskFileAlone()
    {
        MatrixTask t = MatrixTask::create(u"Call the court"_s, Quadrant::doNow);
        TaskStore::shared().setTasks({t});
        t.done = true;
        const QByteArray ticked = RecordCoder::encodeTasks({t});
        QFile f(TaskStore::shared().filePath());
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(ticked);
        f.close();

        const auto w = open();
        QSignalSpy announced(&TaskStore::shared(), &TaskStore::tasksChanged);
        // One key each: the next language, the last theme.
        w->view()->languagePicker()->setFocus();
        QTest::keyClick(w->view()->languagePicker(), Qt::Key_Down);
        w->view()->themePicker()->setFocus();
        QTest::keyClick(w->view()->themePicker(), Qt::Key_End);
        QCOMPARE(announced.count(), 2);
        QCOMPARE(Langs::current(), Lang::ru);
        QCOMPARE(AppThemes::current(), AppTheme::midnight);
        QFile again(TaskStore::shared().filePath());
        QVERIFY(again.open(QIODevice::ReadOnly));
        QCOMPARE(again.readAll(), ticked);
    }

    void clockPickerShowsOfferedStylesOnly_data()
    {
        QTest::addColumn<QString>("stored"); // empty: absent
        QTest::addColumn<int>("index");
        QTest::newRow("absent") << QString() << 0;
        QTest::newRow("analog") << u"analog"_s << 2;
        QTest::newRow("not offered") << u"nixie"_s << -1;
    }

    void clockPickerShowsOfferedStylesOnly()
    {
        QFETCH(QString, stored);
        QFETCH(int, index);
        if (!stored.isEmpty())
            Settings::group().setValue(u"clock"_s, stored);
        const auto w = open();
        QComboBox *box = w->view()->clockPicker();
        QCOMPARE(box->count(), 4);
        QCOMPARE(box->itemText(0), L(u"clock.retro"_s));
        QCOMPARE(box->itemText(3), L(u"clock.off"_s));
        QCOMPARE(box->currentIndex(), index);
    }

    // Showing the window asks nothing; every change of the switch writes "notify" and asks for permission;
    // two changes in a row rebuild the reminders once, with the final setting (the pause before the rebuild
    // is ended by the test).
    void remindersSwitch()
    {
        PauseTimer::setManual(true);
        QSignalSpy asked(m_notifier.get(), &Notifier::permissionRequested);
        QSignalSpy rebuilt(m_manager.get(), &WorkspaceManager::notificationsScheduled);
        QSignalSpy rescheduled(m_notifier.get(), &Notifier::rescheduled);
        const auto w = open();
        QCheckBox *sw = w->view()->notifySwitch();
        QVERIFY(sw->isChecked()); // on when never set
        QCOMPARE(asked.count(), 0);

        clickBox(sw);
        QCOMPARE(asked.count(), 1);
        QCOMPARE(Settings::app().value(u"notify"_s), QJsonValue(false));
        QCOMPARE(readByAnotherProcess(Settings::app().filePath(), u"notify"_s), u"false"_s);
        QTest::keyClick(sw, Qt::Key_Space);
        QCOMPARE(asked.count(), 2);
        QCOMPARE(Settings::app().value(u"notify"_s), QJsonValue(true));

        QVERIFY(PauseTimer::fireAll() >= 1);
        QVERIFY(rebuilt.wait(TestMain::hangGuardMs));
        QCOMPARE(rescheduled.count(), 1);
        QCOMPARE(PauseTimer::pending(), 0); // nothing else is on its way
        QCOMPARE(rebuilt.count(), 1);

        const auto second = open();
        QVERIFY(second->view()->notifySwitch()->isChecked());
        clickBox(second->view()->notifySwitch());
        const auto third = open();
        QVERIFY(!third->view()->notifySwitch()->isChecked());
    }

    // "Create now" twice within one second makes one file and lists it once; a listed backup is restored only
    // after confirmation.
    // The theme chosen with the arrow keys rebuilds the window; the keys go on in the new picker.
    void focusSurvivesTheRebuild()
    {
        const auto w = open();
        auto *theme = w->view()->findChild<QComboBox *>(u"themePicker"_s);
        const QString second = theme->itemData(1).toString(), third = theme->itemData(2).toString();
        chooseWithKeys(theme, 1);
        QCOMPARE(Settings::group().string(u"theme"_s), second);
        w->rebuild(); // as a change of the theme does
        QWidget *focused = w->focusWidget();
        QVERIFY(focused);
        QCOMPARE(focused->objectName(), u"themePicker"_s);
        QVERIFY(w->view()->isAncestorOf(focused));
        QTest::keyClick(focused, Qt::Key_Down);
        QCOMPARE(Settings::group().string(u"theme"_s), third);
    }

    // Escape and the desktop's close keys close the window.
    void keysClose_data()
    {
        QTest::addColumn<QKeySequence>("keys");
        QTest::newRow("Escape") << QKeySequence(Qt::Key_Escape);
        QTest::newRow("Ctrl+W") << QKeySequence(Qt::CTRL | Qt::Key_W);
    }
    void keysClose()
    {
        QFETCH(QKeySequence, keys);
        const auto w = open();
        w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w.get(), TestMain::hangGuardMs));
        QWidget *picker = w->view()->findChild<QComboBox *>(u"languagePicker"_s);
        picker->setFocus();
        QTest::keySequence(picker, keys);
        QVERIFY(!w->isVisible());
    }

    void backups()
    {
        Clock::setNow(QDateTime(QDate(2025, 3, 5), QTime(9, 0, 7), Qt::UTC));
        MatrixTask kept = MatrixTask::create(u"Kept in the backup"_s, Quadrant::plan);
        TaskStore::shared().setTasks({kept});
        const auto w = open();
        QVERIFY(w->view()->restoreButtons().isEmpty());
        QTest::mouseClick(w->view()->createButton(), Qt::LeftButton);
        QTest::mouseClick(w->view()->createButton(), Qt::LeftButton);
        QCOMPARE(TaskStore::backups().size(), 1);
        QCOMPARE(w->view()->restoreButtons().size(), 1);

        TaskStore::shared().setTasks({MatrixTask::create(u"Added later"_s, Quadrant::doNow)});
        QTest::mouseClick(w->view()->restoreButtons().first(), Qt::LeftButton);
        QMessageBox *box = restoreAlert(w.get());
        QVERIFY(box);
        QCOMPARE(box->windowModality(), Qt::WindowModal);
        QCOMPARE(box->text(), L(u"b.confirm"_s));
        QVERIFY(box->informativeText().startsWith(QFileInfo(TaskStore::backups().first()).fileName()));
        QCOMPARE(box->defaultButton()->text(), L(u"cancel"_s));
        QVERIFY(press(box, L(u"cancel"_s)));
        QCoreApplication::processEvents();
        QCOMPARE(TaskStore::shared().tasks().first().title, u"Added later"_s);

        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QTest::mouseClick(w->view()->restoreButtons().first(), Qt::LeftButton);
        box = restoreAlert(w.get());
        QVERIFY(box);
        QVERIFY(press(box, L(u"restore"_s)));
        QCOMPARE(TaskStore::shared().tasks().size(), 1);
        QCOMPARE(TaskStore::shared().tasks().first().id, kept.id);
    }

    // A damaged file in the list is refused with the toast, and the tasks stay.
    void restoreOfADamagedFile()
    {
        TaskStore::shared().setTasks({MatrixTask::create(u"Stays"_s, Quadrant::plan)});
        QFile bad(TaskStore::backupDir() + u"/backup_2025-01-01_00-00-00.json"_s);
        QVERIFY(bad.open(QIODevice::WriteOnly));
        bad.write("{ not json");
        bad.close();
        const auto w = open();
        QCOMPARE(w->view()->restoreButtons().size(), 1);
        QTest::mouseClick(w->view()->restoreButtons().first(), Qt::LeftButton);
        QMessageBox *box = restoreAlert(w.get());
        QVERIFY(box);
        QVERIFY(press(box, L(u"restore"_s)));
        QCOMPARE(TaskStore::shared().tasks().first().title, u"Stays"_s);
        QTRY_COMPARE(Toasts::shared().message(), L(u"restore.fail"_s) + u'\n' + L(u"b.badFile"_s));
    }
};

PELLANOR_TEST_MAIN(tst_SettingsWindow, .app = TestMain::App::widgets, .home = true, .dpi96 = true)
#include "tst_SettingsWindow.moc"
