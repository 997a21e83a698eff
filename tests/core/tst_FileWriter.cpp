#include "TestHome.h"
#include "TestMain.h"

#include "FileWriter.h"

#include <QCoreApplication>
#include <QSemaphore>
#include <QTest>

#include <atomic>

using namespace Qt::Literals::StringLiterals;

class tst_FileWriter : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QVERIFY(m_home.isValid()); }
    void init() { TestHome::clear(); }

    void writeCollectedOnceWhateverComesFirst_data();
    void writeCollectedOnceWhateverComesFirst();

private:
    TestHome m_home;
};

void tst_FileWriter::writeCollectedOnceWhateverComesFirst_data()
{
    QTest::addColumn<bool>("noticeFirst");
    // The event loop runs the write's notice while its thread has not ended yet (a busy machine).
    QTest::newRow("notice before the thread ends") << true;
    // A flush takes the result first; the notice comes later.
    QTest::newRow("flush before the notice") << false;
}

void tst_FileWriter::writeCollectedOnceWhateverComesFirst()
{
    QFETCH(bool, noticeFirst);
    const QString path = TestHome::path(u"cases.json"_s);
    FileWriter writer(path);

    // The first write's thread stops at the end gate, after it has sent its result.
    QSemaphore atEnd;
    QSemaphore release;
    std::atomic<int> ends{0};
    FileWriter::setEndGate([&](const QString &) {
        if (ends++ > 0)
            return;
        atEnd.release();
        release.tryAcquire(1, TestMain::hangGuardMs);
    });
    const auto open = qScopeGuard([&] {
        release.release();
        FileWriter::setEndGate({});
    });
    int firstDone = 0;
    int secondDone = 0;
    const auto content = [](QByteArray bytes) {
        return [bytes](QIODevice &out) { return out.write(bytes) == bytes.size(); };
    };

    writer.write(content("first"), [&](bool ok, const QString &) { firstDone += ok ? 1 : 100; });
    QVERIFY(atEnd.tryAcquire(1, TestMain::hangGuardMs));
    QCOMPARE(TestHome::bytes(u"cases.json"_s), QByteArray("first"));
    if (noticeFirst) {
        QCoreApplication::sendPostedEvents(); // the notice, with the thread still held
        QCOMPARE(firstDone, 1);
        QVERIFY(!writer.isBusy());
    } else {
        release.release();
        writer.flush();
        QCOMPARE(firstDone, 1);
        QCoreApplication::sendPostedEvents(); // the late notice finds the write collected
    }

    // The next write starts and lands through the event loop alone: nothing is left waiting.
    writer.write(content("second"), [&](bool ok, const QString &) { secondDone += ok ? 1 : 100; });
    release.release();
    QTRY_COMPARE_WITH_TIMEOUT(secondDone, 1, TestMain::hangGuardMs);
    QCOMPARE(TestHome::bytes(u"cases.json"_s), QByteArray("second"));
    QVERIFY(!writer.isBusy());

    // Every notice delivered: each write was reported once.
    writer.flush();
    QCoreApplication::sendPostedEvents();
    QCOMPARE(firstDone, 1);
    QCOMPARE(secondDone, 1);
}

PELLANOR_TEST_MAIN(tst_FileWriter)
#include "tst_FileWriter.moc"
