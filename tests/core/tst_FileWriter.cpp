#include "TestHome.h"
#include "TestMain.h"

#include "FileLock.h"
#include "FileWriter.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QScopeGuard>
#include <QSemaphore>
#include <QStringList>
#include <QTest>

#include <atomic>
#include <optional>
#include <utility>

using namespace Qt::Literals::StringLiterals;

class tst_FileWriter : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QVERIFY(m_home.isValid()); }
    void init() { TestHome::clear(); }

    void writeCollectedOnceWhateverComesFirst_data();
    void writeCollectedOnceWhateverComesFirst();
    void failedWriteIsToldAndLeavesNothing_data();
    void failedWriteIsToldAndLeavesNothing();
    void flushAllWaitsForWritesReportsAsk();
    void overlappingWriteLandsAfterTheOneBefore_data();
    void overlappingWriteLandsAfterTheOneBefore();

private:
    TestHome m_home;
};

void tst_FileWriter::writeCollectedOnceWhateverComesFirst_data()
{
    QTest::addColumn<bool>("noticeFirst");
    QTest::addColumn<bool>("noticeDuringNext"); // the late notice comes while the next write runs
    // The event loop runs the write's notice while its thread has not ended yet (a busy machine).
    QTest::newRow("notice before the thread ends") << true << false;
    // A flush takes the result first; the notice comes later.
    QTest::newRow("flush before the notice") << false << false;
    // ... so late that the next write has begun: it is not taken for that write's result.
    QTest::newRow("flush, the notice during the next write") << false << true;
}

void tst_FileWriter::writeCollectedOnceWhateverComesFirst()
{
    QFETCH(bool, noticeFirst);
    QFETCH(bool, noticeDuringNext);
    const QString path = TestHome::path(u"cases.json"_s);
    FileWriter writer(path);

    // The second write waits at the start gate until the test lets it go.
    QSemaphore secondGo;
    std::atomic<int> starts{0};
    FileWriter::setGate([&](const QString &) {
        if (starts++ == 1)
            secondGo.tryAcquire(1, TestMain::hangGuardMs);
    });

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
        secondGo.release();
        FileWriter::setEndGate({});
        FileWriter::setGate({});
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
        if (!noticeDuringNext)
            QCoreApplication::sendPostedEvents(); // the late notice finds the write collected
    }

    // The next write starts and lands through the event loop alone: nothing is left waiting.
    writer.write(content("second"), [&](bool ok, const QString &) { secondDone += ok ? 1 : 100; });
    if (noticeDuringNext) {
        QCoreApplication::sendPostedEvents(); // the first write's notice, with the second held at its gate
        QCOMPARE(firstDone, 1);
        QCOMPARE(secondDone, 0);
        QVERIFY(writer.isBusy());
    }
    secondGo.release();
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

void tst_FileWriter::failedWriteIsToldAndLeavesNothing_data()
{
    QTest::addColumn<bool>("contentRefused"); // otherwise the new copy cannot take the file's place
    QTest::newRow("the content refused") << true;
    // Another program puts a folder where the file was while the new copy is written.
    QTest::newRow("the replacement refused") << false;
}

void tst_FileWriter::failedWriteIsToldAndLeavesNothing()
{
    QFETCH(bool, contentRefused);
    const QString path = TestHome::path(u"cases.json"_s);
    QVERIFY(TestHome::put(u"cases.json"_s, "old"));
    FileWriter writer(path);
    std::optional<std::pair<bool, QString>> result;
    writer.write(
        [&](QIODevice &out) {
            if (out.write("new") != 3 || contentRefused)
                return false;
            return QFile::remove(path) && QDir().mkpath(path + u"/in the way"_s);
        },
        [&](bool ok, const QString &reason) { result.emplace(ok, reason); });
    writer.flush();
    QVERIFY(result);
    QVERIFY(!result->first);
    QVERIFY(!result->second.isEmpty());
    if (contentRefused)
        QCOMPARE(TestHome::bytes(u"cases.json"_s), QByteArray("old"));
    else
        QVERIFY(QFileInfo(path).isDir());
    // The new copy went with its write, and the lock with its holder.
    QCOMPARE(TestHome::rootEntries(), QStringList{u"cases.json"_s});
}

void tst_FileWriter::flushAllWaitsForWritesReportsAsk()
{
    // The quit flushes every writer: a write that a report asks for (a retry, a file written after another)
    // is waited for too, whichever writer it falls to.
    FileWriter first(TestHome::path(u"first.json"_s));
    FileWriter second(TestHome::path(u"second.json"_s));
    const auto content = [](QByteArray bytes) {
        return [bytes](QIODevice &out) { return out.write(bytes) == bytes.size(); };
    };
    bool firstDone = false;
    second.write(content("second"), [&](bool, const QString &) {
        first.write(content("first"), [&](bool ok, const QString &) { firstDone = ok; });
    });
    FileWriter::flushAll();
    QVERIFY(!FileWriter::anyBusy());
    QVERIFY(firstDone);
    QCOMPARE(TestHome::bytes(u"first.json"_s), QByteArray("first"));
    QCOMPARE(TestHome::bytes(u"second.json"_s), QByteArray("second"));
}

PELLANOR_TEST_MAIN(tst_FileWriter)
void tst_FileWriter::overlappingWriteLandsAfterTheOneBefore_data()
{
    QTest::addColumn<bool>("byFlush");
    QTest::addColumn<bool>(
        "askedEarly"); // the second write is asked for before the first's content is complete
    QTest::newRow("through the event loop") << false << false;
    QTest::newRow("collected by a flush") << true << false;
    QTest::newRow("asked for early, begins once the first is ready") << false << true;
}

void tst_FileWriter::overlappingWriteLandsAfterTheOneBefore()
{
    // The next write of an overlapping writer makes its content while the one before waits to put its file in
    // place (another holder has the file), and lands after it; each is told ready before it is told done.
    QFETCH(bool, byFlush);
    QFETCH(bool, askedEarly);
    const QString path = TestHome::path(u"cases.json"_s);
    FileWriter writer(path);
    writer.setOverlapping(true);
    std::optional<FileLock> other(std::in_place, path);
    QVERIFY(other->isLocked());
    QSemaphore waiting;
    FileLock::setWaitLimit(TestMain::hangGuardMs);
    FileLock::setWaitHook([&waiting] { waiting.release(); });
    const auto restore = qScopeGuard([] {
        FileLock::setWaitHook({});
        FileLock::setWaitLimit(-1);
    });

    QStringList told;
    QSemaphore secondWritten;
    const auto steps = [&](const QString &name) {
        const QByteArray bytes = name.toUtf8();
        FileWriter::Steps s;
        s.produce = [bytes](QIODevice &out) { return out.write(bytes) == bytes.size(); };
        s.written = [&secondWritten, name](QFileDevice &) {
            if (name == u"second")
                secondWritten.release();
        };
        s.ready = [&told, name] { told.append(name + u" ready"); };
        s.done = [&told, name](bool ok, const QString &) {
            told.append(name + (ok ? u" landed" : u" failed"));
        };
        return s;
    };
    writer.write(steps(u"first"_s));
    if (askedEarly) {
        QVERIFY(!writer.startsAtOnce()); // nothing told yet: it waits
        writer.write(steps(u"second"_s));
    }
    QVERIFY(waiting.tryAcquire(1, TestMain::hangGuardMs)); // its content complete, it waits for the file
    QTRY_COMPARE_WITH_TIMEOUT(told.value(0), u"first ready"_s, TestMain::hangGuardMs);
    if (!askedEarly) {
        QVERIFY(writer.startsAtOnce());
        writer.write(steps(u"second"_s));
    }
    QVERIFY(secondWritten.tryAcquire(1, TestMain::hangGuardMs)); // made while the first is not in place
    QVERIFY(!QFileInfo::exists(path));
    QVERIFY(!writer.startsAtOnce()); // two at most: a third waits

    other.reset();
    if (byFlush)
        writer.flush();
    else
        QTRY_VERIFY_WITH_TIMEOUT(!writer.isBusy(), TestMain::hangGuardMs);
    QCoreApplication::sendPostedEvents();
    QStringList all = told;
    all.sort();
    QCOMPARE(all, (QStringList{u"first landed"_s, u"first ready"_s, u"second landed"_s, u"second ready"_s}));
    QVERIFY(told.indexOf(u"first ready"_s) < told.indexOf(u"first landed"_s));
    QVERIFY(told.indexOf(u"first landed"_s) < told.indexOf(u"second landed"_s));
    QVERIFY(told.indexOf(u"second ready"_s) < told.indexOf(u"second landed"_s));
    QCOMPARE(TestHome::bytes(u"cases.json"_s), QByteArray("second"));
}

#include "tst_FileWriter.moc"
