/*
 * Checks when a toast appears and when it ends, raised from the test's own thread and from a
 * worker. A message raised by show() appears only once the event loop delivers it, so the tests
 * wait for it instead of reading straight after the call. Lifetimes are held by manual timers:
 * fireAll() ends them at once, and its result tells how many were running.
 */
#include "TestMain.h"

#include "DisplayTimer.h"
#include "Toasts.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <QTest>
#include <QThread>

using namespace Qt::Literals::StringLiterals;

// Messages stay until the test lets their time pass.
struct HeldLifetimes
{
    // The mode is static and outlives a test, so the destructor puts it back even when a failed
    // check returns early.
    HeldLifetimes() { DisplayTimer::setManual(true); }
    ~HeldLifetimes() { DisplayTimer::setManual(false); }
};

class tst_Toasts : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void shownFromTheEventLoop()
    {
        Toasts toasts;
        HeldLifetimes held;
        QSignalSpy changed(&toasts, &Toasts::changed);
        toasts.show(u"Saved\nsecond line"_s);
        QVERIFY(toasts.message().isEmpty()); // callers may be in the middle of a change
        QTRY_COMPARE(toasts.message(), u"Saved\nsecond line"_s);
        QCOMPARE(changed.count(), 1);
        const QList<DisplayTimer *> lifetimes = toasts.findChildren<DisplayTimer *>();
        QCOMPARE(lifetimes.size(), 1);
        QCOMPARE(lifetimes.first()->interval(), Toasts::lifetimeMs);
        QCOMPARE(DisplayTimer::fireAll(), 1);
        QVERIFY(toasts.message().isEmpty());
        // One signal for the showing and one for its end.
        QCOMPARE(changed.count(), 2);
    }

    // A newer message, or the same one raised again, starts the lifetime again: no earlier showing's time
    // is left to end it.
    void newerShowingLivesItsOwnTime_data()
    {
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        QTest::newRow("another message") << u"A"_s << u"B"_s;
        QTest::newRow("the same message") << u"C"_s << u"C"_s;
    }
    void newerShowingLivesItsOwnTime()
    {
        QFETCH(QString, first);
        QFETCH(QString, second);
        Toasts toasts;
        HeldLifetimes held;
        QSignalSpy changed(&toasts, &Toasts::changed);
        toasts.show(first);
        QTRY_COMPARE(changed.count(), 1);
        QCOMPARE(DisplayTimer::pending(), 1);
        toasts.show(second);
        // The same text raised again leaves message() as it was, so there is no change to wait
        // for; delivering the queued call directly makes sure the second showing has run.
        QCoreApplication::sendPostedEvents(&toasts, QEvent::MetaCall);
        // One lifetime, started again by the second showing.
        QCOMPARE(toasts.findChildren<DisplayTimer *>().size(), 1);
        QCOMPARE(DisplayTimer::pending(), 1);
        QCOMPARE(toasts.message(), second);
        QCOMPARE(DisplayTimer::fireAll(), 1);
        QVERIFY(toasts.message().isEmpty());
    }

    void raisedFromAWorker()
    {
        Toasts &toasts = Toasts::shared();
        HeldLifetimes held;
        QThread *worker = QThread::create([] { Toasts::shared().show(u"from a worker"_s); });
        worker->start();
        // wait() blocks this thread without running its event loop, so the message can arrive only
        // in the QTRY_COMPARE below.
        QVERIFY(worker->wait());
        delete worker;
        QTRY_COMPARE(toasts.message(), u"from a worker"_s);
        QCOMPARE(toasts.thread(), thread());
        const QList<DisplayTimer *> lifetimes = toasts.findChildren<DisplayTimer *>();
        QCOMPARE(lifetimes.size(), 1);
        // The worker has ended by now; a timer left in its thread would have no event loop to fire
        // from.
        QCOMPARE(lifetimes.first()->thread(), thread());
        QCOMPARE(DisplayTimer::fireAll(), 1);
        QVERIFY(toasts.message().isEmpty());
    }
};

PELLANOR_TEST_MAIN(tst_Toasts)
#include "tst_Toasts.moc"
