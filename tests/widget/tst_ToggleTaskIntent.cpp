/*
 * Runs ToggleTaskIntent::perform() on a second thread and then reads tasks.json back to see what
 * it did. init() writes one open and one done task before every case, at positions 0 and 1, and
 * sets the clock and backup time so that no backup is due. The result of perform() and the file
 * must agree: true with the task completed, or false with the bytes untouched.
 */
#include "TestHome.h"
#include "TestMain.h"

#include "Clock.h"
#include "RecordCoder.h"
#include "Settings.h"
#include "TaskStore.h"
#include "ToggleTaskIntent.h"

#include <QFile>
#include <QTest>
#include <thread>

using namespace Qt::Literals::StringLiterals;

// The task button's intent against a real "tasks.json", run on a worker thread as the host runs it.
class tst_ToggleTaskIntent : public QObject
{
    Q_OBJECT

    TestHome m_home;
    MatrixTask m_open, m_done;

    // join() comes before the result is read, so the worker has finished with the captured
    // variable and the plain bool needs no lock.
    static bool performOnWorker(const QString &parameter)
    {
        bool changed = false;
        std::thread worker([&] { changed = ToggleTaskIntent::perform(parameter); });
        worker.join();
        return changed;
    }

    // Decodes the raw bytes instead of opening a TaskStore, which would offer sample tasks for a
    // missing file. Unreadable content gives an empty list and so fails the size check in the
    // caller.
    static QList<MatrixTask> onDisk()
    {
        return RecordCoder::decodeTasks(TestHome::bytes(u"tasks.json"_s)).value_or(QList<MatrixTask>());
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(m_home.isValid()); }

    void init()
    {
        TestHome::clear();
        Clock::setNow(QDateTime(QDate(2026, 3, 10), QTime(12, 0), QTimeZone::utc()));
        Settings::group().setValue(u"lastBackup"_s, u"2026-03-10T08:00:00Z"_s); // no backup due
        m_open = MatrixTask::create(u"Open"_s, Quadrant::doNow);
        m_done = MatrixTask::create(u"Done"_s, Quadrant::plan);
        m_done.done = true;
        // This store is local to init(), so it is gone by the time a test starts its worker.
        TaskStore store(TaskStore::defaultFile);
        store.setTasks({m_open, m_done});
    }

    void cleanupTestCase() { TestHome::clear(); }

    void parameterIsTheUpperCaseId()
    {
        const ToggleTaskIntent intent(m_open.id);
        QCOMPARE(intent.taskID(), m_open.id.toString(QUuid::WithoutBraces).toUpper());
        QCOMPARE(intent.widgetIntent().action, u"ToggleTaskIntent"_s);
        QCOMPARE(intent.widgetIntent().parameter, intent.taskID());
    }

    void completesAnOpenTask_data()
    {
        QTest::addColumn<bool>("lowerCase");
        QTest::newRow("as the button sends it") << false;
        QTest::newRow("lower-case id") << true;
    }

    void completesAnOpenTask()
    {
        QFETCH(bool, lowerCase);
        QString parameter = ToggleTaskIntent(m_open.id).taskID();
        // The button sends upper case, but the id must match in either case.
        if (lowerCase)
            parameter = parameter.toLower();
        QVERIFY(performOnWorker(parameter));
        const QList<MatrixTask> tasks = onDisk();
        // Checked first so that the two indexes below exist. The second task was done from the
        // start and must stay so.
        QCOMPARE(tasks.size(), 2);
        QVERIFY(tasks.at(0).done);
        QVERIFY(tasks.at(1).done);
    }

    // The daily backup is the application's: the host's worker makes none, even when one is due.
    void noBackupFromTheHost()
    {
        // 25 hours before the clock set in init(), so a daily backup would be due.
        Settings::group().setValue(u"lastBackup"_s, u"2026-03-09T11:00:00Z"_s);
        QVERIFY(performOnWorker(ToggleTaskIntent(m_open.id).taskID()));
        QVERIFY(TaskStore::backups().isEmpty());
        QCOMPARE(Settings::group().string(u"lastBackup"_s), u"2026-03-09T11:00:00Z"_s);
    }

    void nothingChanges_data()
    {
        QTest::addColumn<QString>("which");
        QTest::newRow("already done (a widget not yet reloaded)") << u"done"_s;
        QTest::newRow("unknown id") << u"unknown"_s;
        QTest::newRow("not an id") << u"task-1"_s;
        QTest::newRow("empty") << QString();
    }

    void nothingChanges()
    {
        QFETCH(QString, which);
        // "done" and "unknown" stand for ids made below, a known one and a random one; "task-1"
        // and the empty string are passed on as they are.
        QString parameter = which;
        if (which == u"done")
            parameter = ToggleTaskIntent(m_done.id).taskID();
        else if (which == u"unknown")
            parameter = ToggleTaskIntent(QUuid::createUuid()).taskID();
        const QByteArray before = TestHome::bytes(u"tasks.json"_s);
        QVERIFY(!performOnWorker(parameter));
        // Comparing bytes also catches a rewrite that keeps the tasks but changes their
        // formatting.
        QCOMPARE(TestHome::bytes(u"tasks.json"_s), before);
    }

    void missingFileStaysMissing()
    {
        // init() has just written the file, so removing it must succeed for the case to mean
        // anything.
        QVERIFY(QFile::remove(TestHome::path(u"tasks.json"_s)));
        QVERIFY(!performOnWorker(ToggleTaskIntent(m_open.id).taskID()));
        // The id comes from a task that is no longer on disk, and neither that task nor the sample
        // may be written back.
        QVERIFY(!QFile::exists(TestHome::path(u"tasks.json"_s)));
    }
};

PELLANOR_TEST_MAIN(tst_ToggleTaskIntent)
#include "tst_ToggleTaskIntent.moc"
