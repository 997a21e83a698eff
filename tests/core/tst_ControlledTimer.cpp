#include "ControlledTimer.h"
#include "TestMain.h"

#include <QSignalSpy>
#include <QTest>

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
        ControlledTimer::setManual(Kind::interval, true); // as every test program has it
    }

    void manualHoldsRunningTimers_data()
    {
        QTest::addColumn<Kind>("kind");
        QTest::newRow("pause") << Kind::pause;
        QTest::newRow("interval") << Kind::interval;
        QTest::newRow("deadline") << Kind::deadline;
        QTest::newRow("display") << Kind::display;
    }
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
        QCOMPARE(timer.isActive(), kind == Kind::interval); // a pause is over, a repeating timer runs on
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
        QCOMPARE(ControlledTimer::fireAll(kind), kind == Kind::interval ? 3 : 1);
        const QStringList second =
            kind == Kind::interval ? QStringList{u"b"_s, u"a"_s, u"c"_s} : QStringList{u"c"_s};
        QCOMPARE(fired, second);
    }

    // A round of one kind leaves the others waiting, and releasing one kind leaves the others held: ending
    // every pause must not cut a request short.
    void kindsKeepApart()
    {
        const QList<Kind> kinds{Kind::pause, Kind::interval, Kind::deadline, Kind::display};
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
        QCOMPARE(spies[1]->count() + spies[2]->count() + spies[3]->count(), 0);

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
        qDeleteAll(spies);
        qDeleteAll(timers);
    }
};

PELLANOR_TEST_MAIN(tst_ControlledTimer)
#include "tst_ControlledTimer.moc"
