#include "Clock.h"
#include "ControlledTimer.h"
#include "TestMain.h"
#include "WaitLimit.h"
#include "WakeTimer.h"

#include <QSignalSpy>
#include <QTest>
#include <atomic>
#include <thread>

using namespace Qt::Literals::StringLiterals;
using Kind = ControlledTimer::Kind;

// One-shot and repeating timers under the tests' control behave alike: manual holds them, also those already
// running; fireAll() ends a round in the order of starts; released, they run by themselves again. Each kind
// has its own switch and its own rounds.
class tst_ControlledTimer : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cleanup()
    {
        ControlledTimer::setManual(Kind::pause, false);
        ControlledTimer::setManual(Kind::deadline, false);
        ControlledTimer::setManual(Kind::display, false);
        ControlledTimer::setManual(Kind::wake, false);
        ControlledTimer::setManual(Kind::frame, false);
        ControlledTimer::setManual(Kind::interval, true);
        WaitLimit::setManual(false);
        Clock::setNow(std::nullopt); // as every test program has it
    }

    void manualHoldsRunningTimers_data()
    {
        QTest::addColumn<Kind>("kind");
        QTest::newRow("pause") << Kind::pause;
        QTest::newRow("interval") << Kind::interval;
        QTest::newRow("deadline") << Kind::deadline;
        QTest::newRow("display") << Kind::display;
        QTest::newRow("wake") << Kind::wake;
        QTest::newRow("frame") << Kind::frame;
    }
    static bool repeats(Kind kind) { return kind == Kind::interval || kind == Kind::frame; }
    void manualHoldsRunningTimers()
    {
        QFETCH(Kind, kind);
        ControlledTimer::setManual(kind, false);
        ControlledTimer timer(kind, 0);
        QSignalSpy fired(&timer, &ControlledTimer::timeout);
        timer.start();
        ControlledTimer::setManual(kind, true);
        QCoreApplication::processEvents();
        QCOMPARE(fired.count(), 0);
        QCOMPARE(ControlledTimer::pending(kind), 1);

        QCOMPARE(ControlledTimer::fireAll(kind), 1);
        QCOMPARE(fired.count(), 1);
        QCOMPARE(timer.isActive(), repeats(kind)); // a pause is over, a repeating timer runs on
        if (!timer.isActive())
            timer.start();
        ControlledTimer::setManual(kind, false);
        QVERIFY(fired.wait(TestMain::hangGuardMs));
    }

    void roundsFollowTheOrderOfStarts_data() { manualHoldsRunningTimers_data(); }
    void roundsFollowTheOrderOfStarts()
    {
        QFETCH(Kind, kind);
        ControlledTimer::setManual(kind, true);
        ControlledTimer a(kind, 1000), b(kind, 1000), c(kind, 1000);
        QStringList fired;
        connect(&a, &ControlledTimer::timeout, this, [&] {
            fired.append(u"a"_s);
            if (!c.isActive())
                c.start();
        });
        connect(&b, &ControlledTimer::timeout, this, [&] { fired.append(u"b"_s); });
        connect(&c, &ControlledTimer::timeout, this, [&] { fired.append(u"c"_s); });
        b.start();
        a.start();
        QCOMPARE(ControlledTimer::fireAll(kind), 2); // c, started by a's work, waits for the next round
        QCOMPARE(fired, (QStringList{u"b"_s, u"a"_s}));
        fired.clear();
        QCOMPARE(ControlledTimer::fireAll(kind), repeats(kind) ? 3 : 1);
        const QStringList second = repeats(kind) ? QStringList{u"b"_s, u"a"_s, u"c"_s} : QStringList{u"c"_s};
        QCOMPARE(fired, second);
    }

    // A round of one kind leaves the others waiting, and releasing one kind leaves the others held: ending
    // every pause must not cut a request short.
    void kindsKeepApart()
    {
        const QList<Kind> kinds{Kind::pause,   Kind::interval, Kind::deadline,
                                Kind::display, Kind::wake,     Kind::frame};
        for (Kind kind : kinds)
            ControlledTimer::setManual(kind, true);
        QList<ControlledTimer *> timers;
        QList<QSignalSpy *> spies;
        for (Kind kind : kinds) {
            timers.append(new ControlledTimer(kind, 0, this));
            spies.append(new QSignalSpy(timers.last(), &ControlledTimer::timeout));
            timers.last()->start();
        }
        QCOMPARE(ControlledTimer::fireAll(Kind::pause), 1);
        QCOMPARE(spies[0]->count(), 1);
        for (int i = 1; i < kinds.size(); ++i)
            QCOMPARE(spies[i]->count(), 0);

        ControlledTimer::setManual(Kind::interval, false);
        QVERIFY(spies[1]->wait(TestMain::hangGuardMs));
        ControlledTimer::setManual(Kind::interval, true);
        QCoreApplication::processEvents();
        QCOMPARE(spies[2]->count(), 0);
        QCOMPARE(ControlledTimer::pending(Kind::deadline), 1);
        QCOMPARE(ControlledTimer::fireAll(Kind::deadline), 1);
        QCOMPARE(spies[2]->count(), 1);
        QCOMPARE(spies[3]->count(), 0);
        QCOMPARE(ControlledTimer::fireAll(Kind::display), 1);
        QCOMPARE(spies[3]->count(), 1);
        QCOMPARE(spies[4]->count() + spies[5]->count(), 0);
        QCOMPARE(ControlledTimer::fireAll(Kind::wake), 1);
        QCOMPARE(ControlledTimer::fireAll(Kind::frame), 1);
        QCOMPARE(spies[4]->count() + spies[5]->count(), 2);
        qDeleteAll(spies);
        qDeleteAll(timers);
    }

    // A wake-up is set for a moment of the Clock: the time to it from now, kept within the bounds given.
    void wakeAtAMomentOfTheClock_data()
    {
        QTest::addColumn<qint64>("inMs");
        QTest::addColumn<qint64>("minMs");
        QTest::addColumn<qint64>("maxMs");
        QTest::addColumn<int>("interval");
        QTest::newRow("ahead") << qint64(90'000) << qint64(0) << qint64(1'000'000) << 90'000;
        QTest::newRow("gone by: at once") << qint64(-5'000) << qint64(0) << qint64(1'000'000) << 0;
        QTest::newRow("too near: the floor") << qint64(10) << qint64(200) << qint64(30'000) << 200;
        QTest::newRow("far: the ceiling") << qint64(3'600'000) << qint64(200) << qint64(30'000) << 30'000;
        QTest::newRow("beyond a timer's range")
            << qint64(40LL * 24 * 3600 * 1000) << qint64(0) << qint64(std::numeric_limits<qint64>::max())
            << std::numeric_limits<int>::max();
    }
    void wakeAtAMomentOfTheClock()
    {
        QFETCH(qint64, inMs);
        QFETCH(qint64, minMs);
        QFETCH(qint64, maxMs);
        QFETCH(int, interval);
        WakeTimer::setManual(true);
        const QDateTime now = QDateTime(QDate(2025, 3, 30), QTime(0, 59, 30), QTimeZone::utc());
        Clock::setNow(now);
        WakeTimer wake;
        QSignalSpy woken(&wake, &WakeTimer::timeout);
        wake.startAt(now.addMSecs(inMs), minMs, maxMs);
        QCOMPARE(wake.interval(), interval);
        QCOMPARE(WakeTimer::pending(), 1);
        QCOMPARE(WakeTimer::fireAll(), 1);
        QCOMPARE(woken.count(), 1);
        QVERIFY(!wake.isActive());
    }

    // A wait that blocks a thread passes by itself, or, held by the tests' switch, only when a test passes
    // it, from whichever thread: the blocked one wakes at once, without waiting out its pause. A limit of 0
    // is a single try, held or not.
    void blockingWaitsPassWhenTold()
    {
        {
            WaitLimit once(0);
            QVERIFY(once.hasPassed());
            QCOMPARE(WaitLimit::pending(), 0);
        }
        WaitLimit::setManual(true);
        {
            WaitLimit once(0);
            QVERIFY(once.hasPassed());
            QVERIFY(!once.pause(1));
        }
        std::atomic<int> tries{0};
        std::atomic<bool> passed{false};
        std::thread waiter([&] {
            WaitLimit limit(1);
            while (limit.pause(3'600'000)) // held: one long pause, ended by passAll()
                ++tries;
            passed = limit.hasPassed();
        });
        QTRY_COMPARE_WITH_TIMEOUT(WaitLimit::pending(), 1, TestMain::hangGuardMs);
        QCOMPARE(WaitLimit::passAll(), 1);
        waiter.join();
        QVERIFY(passed);
        QCOMPARE(tries.load(), 0);
        QCOMPARE(WaitLimit::pending(), 0);

        // A limit started after a round is not passed by it.
        WaitLimit later(1);
        QVERIFY(!later.hasPassed());
        QCOMPARE(later.slice(200), 200);
        WaitLimit::setManual(false);
        while (!later.hasPassed()) // its millisecond runs out by itself
            later.pause(1);
        QCOMPARE(later.slice(200), 1);
    }
};

PELLANOR_TEST_MAIN(tst_ControlledTimer)
#include "tst_ControlledTimer.moc"
