#include "TestMain.h"
#include "Toasts.h"

#include <QSignalSpy>
#include <QTest>
#include <QThread>

using namespace Qt::Literals::StringLiterals;

// Expiries held until the test fires them.
struct HeldExpiries
{
    QList<int> delays;
    QList<std::function<void()>> expiries;

    explicit HeldExpiries(Toasts &toasts)
    {
        toasts.setExpiryTimer([this](int ms, QObject *, std::function<void()> expire) {
            delays.append(ms);
            expiries.append(std::move(expire));
        });
    }

    void fire(qsizetype i) { expiries.at(i)(); }
};

class tst_Toasts : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void shownFromTheEventLoop()
    {
        Toasts toasts;
        HeldExpiries held(toasts);
        QSignalSpy changed(&toasts, &Toasts::changed);
        toasts.show(u"Saved\nsecond line"_s);
        QVERIFY(toasts.message().isEmpty()); // callers may be in the middle of a change
        QTRY_COMPARE(toasts.message(), u"Saved\nsecond line"_s);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(held.delays, QList<int>{Toasts::lifetimeMs});
        held.fire(0);
        QVERIFY(toasts.message().isEmpty());
        QCOMPARE(changed.count(), 2);
    }

    void olderExpiryKeepsNewerMessage()
    {
        Toasts toasts;
        HeldExpiries held(toasts);
        toasts.show(u"A"_s);
        toasts.show(u"B"_s);
        QTRY_COMPARE(held.expiries.size(), 2);
        QCOMPARE(toasts.message(), u"B"_s);
        held.fire(0); // A's
        QCOMPARE(toasts.message(), u"B"_s);
        held.fire(1);
        QVERIFY(toasts.message().isEmpty());

        // The same message raised again lives its own lifetime: the first showing's expiry leaves it.
        toasts.show(u"C"_s);
        toasts.show(u"C"_s);
        QTRY_COMPARE(held.expiries.size(), 4);
        held.fire(2);
        QCOMPARE(toasts.message(), u"C"_s);
        held.fire(3);
        QVERIFY(toasts.message().isEmpty());
    }

    void raisedFromAWorker()
    {
        Toasts &toasts = Toasts::shared();
        HeldExpiries held(toasts);
        QThread *worker = QThread::create([] { Toasts::shared().show(u"from a worker"_s); });
        worker->start();
        QVERIFY(worker->wait());
        delete worker;
        QTRY_COMPARE(toasts.message(), u"from a worker"_s);
        QCOMPARE(toasts.thread(), thread());
        held.fire(0);
        toasts.setExpiryTimer(nullptr);
    }
};

PELLANOR_TEST_MAIN(tst_Toasts)
#include "tst_Toasts.moc"
