/*
 * Puts tasks.json in place, through TaskStore or as raw bytes, then asks Provider for a timeline,
 * snapshot or placeholder and compares the entry with the file. init() empties the test home,
 * fixes the clock at m_now and stores a recent backup time, so a case begins without a tasks file
 * and with no backup due. Several cases also compare the file's bytes before and after, because a
 * provider may only read.
 */
#include "TestHome.h"
#include "TestMain.h"

#include "Clock.h"
#include "CurrentTasks.h"
#include "Provider.h"
#include "RecordCoder.h"
#include "Settings.h"
#include "TaskStore.h"

#include <QFile>
#include <QTest>

using namespace Qt::Literals::StringLiterals;

// The task-matrix widget's timelines, read from files written by the real task store.
class tst_Provider : public QObject
{
    Q_OBJECT

    TestHome m_home;
    const QDateTime m_now = QDateTime(QDate(2026, 3, 10), QTime(12, 0), QTimeZone::utc());

    // The cast gives null for an entry of another type, which is why the first test checks the
    // pointer before it reads any field.
    static std::shared_ptr<const Entry> entryOf(const WidgetEntryPtr &e)
    {
        return std::dynamic_pointer_cast<const Entry>(e);
    }

    // Four tasks through a real store: one done, the rest open, in this file order.
    static QList<MatrixTask> writeTasks()
    {
        TaskStore store(TaskStore::defaultFile);
        QList<MatrixTask> tasks{MatrixTask::create(u"Call the clerk"_s, Quadrant::plan),
                                MatrixTask::create(u"Appeal"_s, Quadrant::doNow),
                                MatrixTask::create(u"Filed"_s, Quadrant::doNow),
                                MatrixTask::create(u"Ask a colleague"_s, Quadrant::delegate)};
        tasks[2].done = true;
        store.setTasks(tasks);
        // Returns the store's own list after the write, so the tests compare with what the store
        // holds, ids and done flag included.
        return store.tasks();
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(m_home.isValid()); }

    void init()
    {
        TestHome::clear();
        Clock::setTimeZone(QTimeZone::utc());
        Clock::setNow(m_now);
        // A backup made this morning: none is due unless a test says so.
        Settings::group().setValue(u"lastBackup"_s, u"2026-03-10T08:00:00Z"_s);
    }

    void cleanupTestCase() { TestHome::clear(); }

    void timelineReadsTheFileEveryTime()
    {
        const QList<MatrixTask> written = writeTasks();
        Provider provider;
        const WidgetTimeline t = provider.timeline();
        QCOMPARE(t.entries.size(), 1);
        const auto entry = entryOf(t.entries.first());
        QVERIFY(entry);
        QCOMPARE(entry->date, m_now);
        QCOMPARE(entry->tasks, written); // file order, done task included

        // A later change of the file shows in the next call, not a kept copy.
        TaskStore other(TaskStore::defaultFile);
        // The change goes through a second store, so the provider can learn of it only from the
        // file. The first task was open, so the toggle makes it done.
        other.toggle(written.first().id);
        QVERIFY(entryOf(provider.timeline().entries.first())->tasks.first().done);
        QVERIFY(entryOf(provider.snapshot())->tasks.first().done);
    }

    void reloadPolicy_data()
    {
        QTest::addColumn<qint64>("advance");
        QTest::newRow("now") << qint64(0);
        QTest::newRow("a day later") << qint64(86400);
    }

    void reloadPolicy()
    {
        QFETCH(qint64, advance);
        Clock::advance(advance);
        const WidgetTimeline t = Provider().timeline();
        QCOMPARE(t.policy.kind, WidgetReloadPolicy::Kind::after);
        // The next reload is due 900 seconds after the current clock, not after a fixed start:
        // 12:15 on 10 March in the first row, 12:15 on 11 March in the second.
        QCOMPARE(t.policy.date, m_now.addSecs(advance + 900));
        QCOMPARE(t.entries.first()->date, m_now.addSecs(advance));
    }

    void placeholderIsAlwaysTheSample()
    {
        writeTasks();
        // Four real tasks are on disk at this point, yet the placeholder must show the sample and
        // leave the file as it was.
        const QByteArray before = TestHome::bytes(u"tasks.json"_s);
        const auto entry = entryOf(Provider().placeholder());
        QCOMPARE(entry->date, m_now);
        QCOMPARE(entry->tasks.size(), TaskStore::sample().size());
        // The sizes were compared first, and a failed QCOMPARE returns, so the index stays in
        // range for both lists.
        for (qsizetype i = 0; i < entry->tasks.size(); ++i)
            QCOMPARE(entry->tasks.at(i).title, TaskStore::sample().at(i).title);
        QCOMPARE(TestHome::bytes(u"tasks.json"_s), before);
    }

    void unusualFiles_data()
    {
        QTest::addColumn<bool>("present");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<int>("expected"); // -1: the sample tasks
        // Only a missing file brings the sample. A file that is there but holds no readable list
        // counts as no tasks, so broken content is never covered up by sample entries.
        QTest::newRow("missing: the sample, not written") << false << QByteArray() << -1;
        QTest::newRow("not JSON") << true << "{{{ not json"_ba << 0;
        QTest::newRow("an object, not a list") << true << "{\"title\": \"x\"}"_ba << 0;
        QTest::newRow("empty list") << true << "[]"_ba << 0;
    }

    void unusualFiles()
    {
        QFETCH(bool, present);
        QFETCH(QByteArray, content);
        QFETCH(int, expected);
        if (present)
            QVERIFY(TestHome::put(u"tasks.json"_s, content));
        const auto entry = entryOf(Provider().timeline().entries.first());
        if (expected < 0)
            QCOMPARE(entry->tasks.size(), TaskStore::sample().size());
        else
            QCOMPARE(entry->tasks.size(), expected);
        // In the missing row this proves that showing the sample did not create the file.
        QCOMPARE(QFile::exists(TestHome::path(u"tasks.json"_s)), present);
        if (present)
            QCOMPARE(TestHome::bytes(u"tasks.json"_s), content); // read, never rewritten
    }

    // The daily backup is the application's: a timeline writes nothing, even when one is due, and decodes
    // the file again only when it changed.
    void timelinesWriteNothingAndReadChangesOnly()
    {
        const QList<MatrixTask> written = writeTasks();
        // 86401 seconds before m_now, so a backup that is due once a day would be due here.
        Settings::group().setValue(u"lastBackup"_s, u"2026-03-09T11:59:59Z"_s); // a day and a second ago
        const QStringList before = TestHome::rootEntries();
        // The counter is static and earlier tests have already raised it, so only the difference
        // from this value means anything.
        const int start = CurrentTasks::decodes();
        QCOMPARE(entryOf(Provider().timeline().entries.first())->tasks, written);
        QCOMPARE(entryOf(Provider().snapshot())->tasks, written);
        // Two separate Provider objects cause one decode: the first call reads the newly written
        // file, and the second reuses the result because the file is unchanged. The decoded list
        // therefore outlives a single provider.
        QCOMPARE(CurrentTasks::decodes(), start + 1);
        // Listing the home again shows that no file was added or removed; the checks below look
        // for the backup itself and for its stored time.
        QCOMPARE(TestHome::rootEntries(), before);
        QVERIFY(TaskStore::backups().isEmpty());
        QCOMPARE(Settings::group().string(u"lastBackup"_s), u"2026-03-09T11:59:59Z"_s);
    }
};

PELLANOR_TEST_MAIN(tst_Provider)
#include "tst_Provider.moc"
