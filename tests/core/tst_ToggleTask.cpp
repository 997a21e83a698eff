/*
 * Checks that ticking a task by its id, from a worker thread or from another process, reaches the
 * shared task file and is not lost when a window saves. Most tests put a task file into a home
 * folder of their own, toggle through ToggleTask::perform() and read the file back. Where a real
 * second process is needed, the executable starts itself with "--toggle" and answers through its
 * exit code. Clock, folder and last backup time are set anew before each test.
 */
#include "CaseStore.h"
#include "Settings.h"
#include "TestHome.h"
#include "TestMain.h"

#include "Clock.h"
#include "FileStore.h"
#include "IsoDate.h"
#include "RecordCoder.h"
#include "TaskStore.h"
#include "ToggleTask.h"
#include "WidgetReload.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>

#include <thread>

using namespace Qt::Literals::StringLiterals;

namespace {

// The result is dereferenced unchecked, so only times that IsoDate can parse may be passed.
QDateTime at(const char *iso)
{
    return *IsoDate::parse(QString::fromLatin1(iso));
}

// The creation time is in whole seconds, so it comes back from the file unchanged and a task can
// be compared whole with its decoded copy.
MatrixTask task(const QString &title)
{
    MatrixTask t = MatrixTask::create(title, Quadrant::doNow);
    t.created = at("2025-01-01T00:00:00Z");
    return t;
}

// A file that cannot be decoded gives an empty list, so check the size before first() where that
// may happen.
QList<MatrixTask> fileTasks()
{
    return RecordCoder::decodeTasks(TestHome::bytes(u"tasks.json"_s)).value_or(QList<MatrixTask>());
}

// Runs the toggle as the widget host does: on a worker thread, with a store of its own.
bool performOnWorker(const QString &id)
{
    bool flipped = false;
    std::thread worker([&] { flipped = ToggleTask::perform(id); });
    // Joining before the flag is read is what makes sharing it by reference work without a lock.
    worker.join();
    return flipped;
}

} // namespace

class tst_ToggleTask : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();

    void togglesTwice();
    void idInEitherCase_data();
    void idInEitherCase();
    void nothingWrittenForUnknownOrBadIds_data();
    void nothingWrittenForUnknownOrBadIds();
    void firstRunSeedsAreShared();
    void everySaveKeepsAnotherProcesssTick_data();
    void everySaveKeepsAnotherProcesssTick();
    void dueBackupIsMadeOnTheWorker();
    void secondProcessIsSeenByTheFirst();

private:
    TestHome m_home;
};

void tst_ToggleTask::initTestCase()
{
    FileStore::setOwner(true); // the application, as far as these stores go
    QVERIFY(m_home.isValid());
    QCOMPARE(ToggleTask::title(), u"Отметить задачу"_s);
}

void tst_ToggleTask::init()
{
    TestHome::clear();
    // The 250 ms show that saved times are cut to whole seconds: togglesTwice() expects exactly
    // 09:00:00.
    Clock::setNow(at("2025-03-10T09:00:00Z").addMSecs(250));
    // One hour before the clock's time, so no backup falls due in tests that are not about
    // backups.
    Settings::group().setValue(u"lastBackup"_s, u"2025-03-10T08:00:00Z"_s);
}

void tst_ToggleTask::togglesTwice()
{
    const MatrixTask a = task(u"a"_s), b = task(u"b"_s);
    QVERIFY(TestHome::put(u"tasks.json"_s, RecordCoder::encodeTasks({a, b})));

    QVERIFY(performOnWorker(ToggleTask::parameter(b.id)));
    QList<MatrixTask> saved = fileTasks();
    QCOMPARE(saved.size(), 2);
    // The task that was not toggled must come back equal in every compared field, its update time
    // included.
    QCOMPARE(saved.at(0), a);
    QVERIFY(saved.at(1).done);
    QCOMPARE(saved.at(1).updated, at("2025-03-10T09:00:00Z"));

    // 09:00:00.250 plus 90 seconds is 09:01:30.250, saved as 09:01:30.
    Clock::advance(90);
    QVERIFY(performOnWorker(ToggleTask::parameter(b.id)));
    saved = fileTasks();
    QVERIFY(!saved.at(1).done);
    QCOMPARE(saved.at(1).updated, at("2025-03-10T09:01:30Z"));
}

void tst_ToggleTask::idInEitherCase_data()
{
    QTest::addColumn<bool>("lower");
    QTest::newRow("upper case") << false;
    QTest::newRow("lower case") << true;
}

void tst_ToggleTask::idInEitherCase()
{
    QFETCH(bool, lower);
    const MatrixTask a = task(u"a"_s);
    QVERIFY(TestHome::put(u"tasks.json"_s, RecordCoder::encodeTasks({a})));
    const QString id = ToggleTask::parameter(a.id);
    // The parameter is upper case already, so only the lower-case row changes it.
    QCOMPARE(id, id.toUpper());
    QVERIFY(ToggleTask::perform(lower ? id.toLower() : id));
    QVERIFY(fileTasks().first().done);
}

void tst_ToggleTask::nothingWrittenForUnknownOrBadIds_data()
{
    QTest::addColumn<QString>("id");
    QTest::newRow("not a UUID") << u"abc"_s;
    QTest::newRow("empty") << QString();
    // QUuid itself reads the braced form, so this row shows that perform() accepts less than QUuid
    // does.
    QTest::newRow("braced") << u"{"_s + ToggleTask::parameter(QUuid::createUuid()) + u"}"_s;
    QTest::newRow("no such task") << ToggleTask::parameter(QUuid::createUuid());
}

void tst_ToggleTask::nothingWrittenForUnknownOrBadIds()
{
    QFETCH(QString, id);
    // Kept as bytes, so a save that only changed the layout of the file would show as well.
    const QByteArray before = RecordCoder::encodeTasks({task(u"a"_s)});
    QVERIFY(TestHome::put(u"tasks.json"_s, before));
    QVERIFY(!performOnWorker(id));
    QCOMPARE(TestHome::bytes(u"tasks.json"_s), before);
}

void tst_ToggleTask::firstRunSeedsAreShared()
{
    // The first store writes its seed tasks, so the ids a window shows are the ones a widget's button
    // carries.
    TaskStore window(u"tasks.json"_s);
    // This id comes from the window's memory. The worker's store finds it only if the seeds were
    // written to the file and not made anew with other ids.
    const QUuid seen = window.tasks().first().id;
    QVERIFY(performOnWorker(ToggleTask::parameter(seen)));
    QVERIFY(fileTasks().first().done);
    // Still the eight seeds of the first store: the second one added none.
    QCOMPARE(fileTasks().size(), 8);
}

void tst_ToggleTask::everySaveKeepsAnotherProcesssTick_data()
{
    QTest::addColumn<QString>("road");
    QTest::addColumn<bool>("waitForReload");
    // Five ways to save, each before and after the window has seen the other process's tick: ten
    // rows.
    for (const bool wait : {false, true}) {
        const char *when = wait ? "after the reload" : "before the reload";
        for (const char *road : {"add", "edit", "delete completed", "tick another", "plain save"})
            QTest::addRow("%s, %s", road, when) << QString::fromLatin1(road) << wait;
    }
}

void tst_ToggleTask::everySaveKeepsAnotherProcesssTick()
{
    QFETCH(QString, road);
    QFETCH(bool, waitForReload);
    const MatrixTask a = task(u"a"_s), b = task(u"b"_s);
    QVERIFY(TestHome::put(u"tasks.json"_s, RecordCoder::encodeTasks({a, b})));
    TaskStore window(u"tasks.json"_s);
    window.follow();

    QProcess other; // the widget host's toggle, in a process of its own
    other.start(QCoreApplication::applicationFilePath(), {u"--toggle"_s, ToggleTask::parameter(a.id)});
    // waitForFinished() does not run this thread's event loop, so without the wait below the
    // window still holds the first task as not done when it saves.
    QVERIFY(other.waitForFinished(TestMain::hangGuardMs));
    QCOMPARE(other.exitCode(), 0);
    if (waitForReload)
        QTRY_VERIFY(window.tasks().first().done);

    if (road == u"add") {
        window.add(task(u"c"_s));
    } else if (road == u"edit") {
        QList<MatrixTask> list = window.tasks();
        // Before the reload this list carries an old copy of the first task, not done. Saving it
        // must change the second task without taking back the tick in the file.
        list[1].title = u"b, edited"_s;
        window.setTasks(list);
    } else if (road == u"delete completed") {
        window.clearDone();
    } else if (road == u"tick another") {
        window.toggle(b.id);
    } else {
        window.save(); // what a change of language or theme does
    }

    const QList<MatrixTask> saved = fileTasks();
    // clearDone() deletes what the window shows as done. Before the reload it shows nothing done,
    // so the first task stays, ticked; after the reload it is deleted and only the second is left.
    const bool deletedByUser = road == u"delete completed" && waitForReload;
    QCOMPARE(saved.isEmpty() || saved.first().id != a.id, deletedByUser);
    if (!deletedByUser)
        QVERIFY(saved.first().done);
    // After the save the window itself must hold the merged list, with the other process's tick in
    // it.
    QCOMPARE(window.tasks(), saved);
}

void tst_ToggleTask::dueBackupIsMadeOnTheWorker()
{
    // With no time of a last backup stored, one is due.
    Settings::group().remove(u"lastBackup"_s);
    QVERIFY(TestHome::put(u"tasks.json"_s, RecordCoder::encodeTasks({task(u"a"_s)})));
    QVERIFY(CaseStore::write({CourtCase::blank()}, u"cases.json"_s));
    // The bad id toggles nothing, yet the backup is made all the same: it does not depend on a
    // successful tick.
    QVERIFY(!performOnWorker(u"abc"_s)); // the worker reads "cases.json" itself
    const QStringList backups = TaskStore::backups();
    QCOMPARE(backups.size(), 1);
    QFile f(backups.first());
    QVERIFY(f.open(QIODevice::ReadOnly));
    // The brace after the line break means the array holds a case; an empty array would not match.
    QVERIFY(f.readAll().contains("\"cases\" : [\n    {"));
    QVERIFY(Settings::group().contains(u"lastBackup"_s));
}

void tst_ToggleTask::secondProcessIsSeenByTheFirst()
{
    const MatrixTask a = task(u"a"_s);
    QVERIFY(TestHome::put(u"tasks.json"_s, RecordCoder::encodeTasks({a})));
    WidgetReload listener;
    QSignalSpy reloads(&listener, &WidgetReload::reloadRequested);
    // One round trip on the bus: the listener's match rule, sent before it, is in place before the other
    // process signals (the bus answers a connection's messages in order).
    if (listener.isListening())
        QDBusConnection::sessionBus().interface()->isServiceRegistered(u"org.freedesktop.DBus"_s);

    QProcess other; // inherits HOME and XDG_* of this process, so it sees the same files
    other.start(QCoreApplication::applicationFilePath(), {u"--toggle"_s, ToggleTask::parameter(a.id)});
    QVERIFY(other.waitForFinished(TestMain::hangGuardMs));
    // An exit code has meaning only after a normal exit, so this is checked first.
    QCOMPARE(other.exitStatus(), QProcess::NormalExit);
    QCOMPARE(other.exitCode(), 0);

    TaskStore reopened(u"tasks.json"_s);
    QVERIFY(reopened.tasks().first().done);
    // Without a session bus there is no signal to wait for, and the check of the file above stands
    // alone.
    if (listener.isListening())
        QTRY_VERIFY(reloads.count() >= 1);
}

// Run with "--toggle <id>" this executable is the other process of secondProcessIsSeenByTheFirst().
// A second process toggling a task from a thread of its own, as the widget does.
std::optional<int> togglerMode(int argc, char **argv)
{
    if (argc == 3 && qstrcmp(argv[1], "--toggle") == 0) {
        bool flipped = false;
        std::thread worker([&] { flipped = ToggleTask::perform(QString::fromLocal8Bit(argv[2])); });
        worker.join();
        // 0 only when the task was flipped; an unknown or bad id gives 1.
        return flipped ? 0 : 1;
    }
    return std::nullopt;
}

PELLANOR_TEST_MAIN(tst_ToggleTask, .sessionBus = true, .setUp = togglerMode)

#include "tst_ToggleTask.moc"
