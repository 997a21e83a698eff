#include "StoreCases.h"
#include "TestHome.h"
#include "TestMain.h"
#include "WriteFailure.h"

#include "AppPaths.h"
#include "CaseFileEncoder.h"
#include "CaseFiles.h"
#include "CaseStore.h"
#include "Clock.h"
#include "Deadline.h"
#include "FileLock.h"
#include "FileStore.h"
#include "FileWriter.h"
#include "KeptFiles.h"
#include "RecordCoder.h"
#include "TaskStore.h"
#include "UnsavedChanges.h"
#include "WidgetReload.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QScopeGuard>
#include <QSemaphore>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <optional>

using namespace Qt::Literals::StringLiterals;
using namespace StoreCases;

namespace {

QList<CourtCase> fileCases(const QString &name)
{
    return RecordCoder::decodeCases(TestHome::bytes(name)).value_or(QList<CourtCase>{makeCase(u"?"_s)});
}

QStringList numbers(const QList<CourtCase> &cases)
{
    QStringList out;
    for (const CourtCase &c : cases)
        out.append(c.number);
    return out;
}

} // namespace

class tst_CaseStore : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();

    void missingFileLoadsEmptyAndWritesNothing();
    void damagedFileIsSetAsideAtLoad_data();
    void damagedFileIsSetAsideAtLoad();
    void assignmentSavesThenReports();
    void replaceQuietlyWritesOnceWithoutReport();
    void upsertAppendsOrReplacesInPlaceAndStamps();
    void toggleArchive();
    void removeTakesOnlyPlainActFiles_data();
    void removeTakesOnlyPlainActFiles();
    void removeActsOfFirstCaseOnlyAndDropsEveryCopy();
    void removeKeepsActsOtherCasesName();
    void fileBytesFollowEveryEdit();
    void fileBytesFollowEditsAfterOthersWrote_data();
    void fileBytesFollowEditsAfterOthersWrote();
    void failedWriteKeepsOldFileAndList_data();
    void failedWriteKeepsOldFileAndList();
    void backgroundWritesInOrderNewestWins();
    void editsMeetingHeldWritesAllLand_data();
    void editsMeetingHeldWritesAllLand();
    void editsJoinTheWriteUnderWay();
    void joinedEditOfFailedWriteIsWrittenAgain();
    void nextWriteBeginsBeforeTheLastLands_data();
    void nextWriteBeginsBeforeTheLastLands();
    void saveAsksWidgetsToReload();
    void upcoming();
    void staticWriteKeepsDamagedFileAside();

private:
    TestHome m_home;
};

void tst_CaseStore::initTestCase()
{
    FileStore::setOwner(true); // the application, as far as these stores go
    QVERIFY(m_home.isValid());
}

void tst_CaseStore::init()
{
    TestHome::clear();
    Clock::setTimeZone(QTimeZone("Europe/Moscow"));
    Clock::setNow(at("2025-03-10T12:00:00Z")); // 15:00 in Moscow
}

void tst_CaseStore::missingFileLoadsEmptyAndWritesNothing()
{
    CaseStore store(u"cases.json"_s);
    QVERIFY(store.cases().isEmpty());
    QVERIFY(!store.isLoading());
    QVERIFY(!QFile::exists(TestHome::path(u"cases.json"_s)));
}

void tst_CaseStore::damagedFileIsSetAsideAtLoad_data()
{
    QTest::addColumn<QByteArray>("content"); // empty: a folder stands where the file should be

    const QByteArray good = RecordCoder::encodeCases({makeCase(u"A-1"_s)});
    QByteArray fraction = good;
    fraction.replace("2025-01-01T00:00:00Z", "2025-01-01T00:00:00.5Z");
    QTest::newRow("date with a fraction") << fraction;
    QTest::newRow("case without id") << QByteArray(R"([{"number": "A-1"}])");
    QTest::newRow("not JSON") << QByteArray("[{\"id\": ");
    QTest::newRow("an object, not a list") << QByteArray("{}");
    QTest::newRow("unreadable: a folder") << QByteArray();
    QTest::newRow("not a regular file: a FIFO") << QByteArray("fifo"); // nobody writes to it
}

void tst_CaseStore::damagedFileIsSetAsideAtLoad()
{
    QFETCH(QByteArray, content);
    const QString path = TestHome::path(u"cases.json"_s);
    const bool fifo = content == "fifo";
    if (content.isEmpty())
        QVERIFY(QDir().mkpath(path + u"/inside"_s));
    else if (fifo)
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    else
        QVERIFY(TestHome::put(u"cases.json"_s, content));

    CaseStore store(u"cases.json"_s);
    QVERIFY(store.cases().isEmpty());
    // Set aside at once, so that the window can name the kept copy as soon as it opens.
    const QStringList aside = QDir(AppPaths::container())
                                  .entryList({u"cases.json.unreadable-*"_s},
                                             QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot);
    QCOMPARE(aside.size(), 1);
    QCOMPARE(TestHome::rootEntries(), aside);
    if (content.isEmpty())
        QVERIFY(QFileInfo(TestHome::path(aside.first() + u"/inside"_s)).isDir());
    else if (fifo)
        QVERIFY(!QFileInfo(TestHome::path(aside.first())).isFile());
    else
        QCOMPARE(TestHome::bytes(aside.first()), content);
    QCOMPARE(KeptFiles::shared().paths().last(), TestHome::path(aside.first()));

    // Saves write normally and keep nothing more aside.
    store.upsert(makeCase(u"B-2"_s));
    store.upsert(makeCase(u"C-3"_s));
    QCOMPARE(numbers(fileCases(u"cases.json"_s)), (QStringList{u"B-2"_s, u"C-3"_s}));
    QCOMPARE(QDir(AppPaths::container())
                 .entryList({u"cases.json.unreadable-*"_s}, QDir::AllEntries | QDir::System)
                 .size(),
             1);
}

void tst_CaseStore::assignmentSavesThenReports()
{
    CaseStore store(u"cases.json"_s);
    QSignalSpy changed(&store, &CaseStore::casesChanged);
    QList<CourtCase> seenBefore, seenAfter, inFile;
    int calls = 0;
    store.setOnChange([&](const QList<CourtCase> &before, const QList<CourtCase> &after) {
        ++calls;
        seenBefore = before;
        seenAfter = after;
        inFile = fileCases(u"cases.json"_s); // the file is written before the callback runs
    });
    const QList<CourtCase> list{makeCase(u"A-1"_s), makeCase(u"A-2"_s)};
    store.setCases(list);
    QCOMPARE(calls, 1);
    QCOMPARE(changed.count(), 1);
    QVERIFY(seenBefore.isEmpty());
    QCOMPARE(seenAfter, list);
    QCOMPARE(inFile, list);

    CaseStore reopened(u"cases.json"_s);
    QCOMPARE(reopened.cases(), list);
}

void tst_CaseStore::replaceQuietlyWritesOnceWithoutReport()
{
    CaseStore store(u"cases.json"_s);
    int calls = 0;
    store.setOnChange([&](const QList<CourtCase> &, const QList<CourtCase> &) { ++calls; });
    QSignalSpy changed(&store, &CaseStore::casesChanged);
    const QList<CourtCase> list{makeCase(u"S-1"_s)};
    store.replaceQuietly(list);
    QCOMPARE(calls, 0);
    QCOMPARE(changed.count(), 1);
    QVERIFY(!store.isLoading());
    QCOMPARE(fileCases(u"cases.json"_s), list);
    QCOMPARE(store.cases().first().updated, at("2025-01-01T00:00:00Z")); // not stamped
}

void tst_CaseStore::upsertAppendsOrReplacesInPlaceAndStamps()
{
    CaseStore store(u"cases.json"_s);
    const CourtCase a = makeCase(u"A"_s), b = makeCase(u"B"_s), c = makeCase(u"C"_s);
    store.setCases({a, b, c});

    Clock::setNow(at("2025-03-10T12:30:05Z").addMSecs(700));
    CourtCase changed = b;
    changed.number = u"B2"_s;
    store.upsert(changed);
    QCOMPARE(numbers(store.cases()), (QStringList{u"A"_s, u"B2"_s, u"C"_s}));
    QCOMPARE(store.cases().at(1).updated, at("2025-03-10T12:30:05Z")); // whole seconds, as in the file
    QCOMPARE(store.cases().at(0).updated, a.updated);

    store.upsert(makeCase(u"D"_s));
    QCOMPARE(numbers(store.cases()), (QStringList{u"A"_s, u"B2"_s, u"C"_s, u"D"_s}));
    QCOMPARE(store.cases().last().updated, at("2025-03-10T12:30:05Z"));
    QCOMPARE(fileCases(u"cases.json"_s), store.cases());
}

void tst_CaseStore::toggleArchive()
{
    CaseStore store(u"cases.json"_s);
    int calls = 0;
    store.setOnChange([&](const QList<CourtCase> &, const QList<CourtCase> &) { ++calls; });
    store.toggleArchive(QUuid::createUuid());
    QCOMPARE(calls, 0);
    QVERIFY(!QFile::exists(TestHome::path(u"cases.json"_s)));

    store.setCases({makeCase(u"A"_s), makeCase(u"B"_s)});
    Clock::advance(60);
    store.toggleArchive(store.cases().at(1).id);
    QCOMPARE(calls, 2);
    QVERIFY(store.cases().at(1).archived);
    QVERIFY(!store.cases().at(0).archived);
    QCOMPARE(store.cases().at(1).updated, at("2025-03-10T12:01:00Z"));
    QVERIFY(fileCases(u"cases.json"_s).at(1).archived);
}

void tst_CaseStore::removeTakesOnlyPlainActFiles_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("removed"); // whether the act file named so (if it could exist) goes

    QTest::newRow("plain name") << u"ruling.pdf"_s << true;
    QTest::newRow("empty name: the act folder itself") << QString() << false;
    QTest::newRow("dot") << u"."_s << false;
    QTest::newRow("dot dot") << u".."_s << false;
    QTest::newRow("path") << u"sub/ruling.pdf"_s << false;
    QTest::newRow("a folder with a plain name") << u"folder"_s << false;
}

void tst_CaseStore::removeTakesOnlyPlainActFiles()
{
    QFETCH(QString, name);
    QFETCH(bool, removed);
    const QString acts = AppPaths::acts();
    QVERIFY(TestHome::put(u"Acts/ruling.pdf"_s, "pdf"));
    QVERIFY(TestHome::put(u"Acts/other.pdf"_s, "keep"));
    QVERIFY(QDir().mkpath(acts + u"/sub"_s));
    QVERIFY(TestHome::put(u"Acts/sub/ruling.pdf"_s, "nested"));
    QVERIFY(QDir().mkpath(acts + u"/folder/deep"_s));
    QVERIFY(TestHome::put(u"Acts/folder/deep/act.pdf"_s, "deep"));
    QVERIFY(TestHome::put(u"cases.json.keep"_s, "sibling of the act folder"));

    CourtCase c = makeCase(u"A"_s);
    CaseAttachment a;
    a.id = QUuid::createUuid();
    a.file = name;
    a.added = Clock::now();
    c.attachments = {a};
    CaseStore store(u"cases.json"_s);
    store.setCases({c, makeCase(u"B"_s)});
    store.remove(c.id);

    QCOMPARE(numbers(store.cases()), QStringList{u"B"_s});
    QCOMPARE(QFile::exists(acts + u"/ruling.pdf"_s), !removed);
    QVERIFY(QFile::exists(acts + u"/other.pdf"_s));
    QVERIFY(QFile::exists(acts + u"/sub/ruling.pdf"_s));
    QVERIFY(QFile::exists(acts + u"/folder/deep/act.pdf"_s));
    QVERIFY(QFile::exists(TestHome::path(u"cases.json.keep"_s)));
}

void tst_CaseStore::removeActsOfFirstCaseOnlyAndDropsEveryCopy()
{
    const QString acts = AppPaths::acts();
    QVERIFY(TestHome::put(u"Acts/first.pdf"_s, "1"));
    QVERIFY(TestHome::put(u"Acts/second.pdf"_s, "2"));
    CourtCase first = makeCase(u"A"_s);
    CaseAttachment a1, a2, missing, linkOnly;
    a1.id = a2.id = missing.id = linkOnly.id = QUuid::createUuid();
    a1.file = u"first.pdf"_s;
    missing.file = u"gone.pdf"_s; // a missing file is no error
    linkOnly.link = u"https://court.example/act"_s;
    first.attachments = {missing, linkOnly, a1};
    CourtCase second = first;
    a2.file = u"second.pdf"_s;
    second.attachments = {a2};

    CaseStore store(u"cases.json"_s);
    store.setCases({first, makeCase(u"B"_s), second});
    store.remove(first.id);
    QCOMPARE(numbers(store.cases()), QStringList{u"B"_s});
    QVERIFY(!QFile::exists(acts + u"/first.pdf"_s));
    QVERIFY(QFile::exists(acts + u"/second.pdf"_s));
    QCOMPARE(numbers(fileCases(u"cases.json"_s)), QStringList{u"B"_s});
    // In the desktop's trash, so that the deletion can be undone from the file manager.
    const QString trash =
        QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + u"/Trash/files"_s;
    QCOMPARE(QDir(trash).entryList({u"first*"_s}, QDir::Files).size(), 1);
    QFile trashed(trash + u'/' + QDir(trash).entryList({u"first*"_s}, QDir::Files).value(0));
    QVERIFY(trashed.open(QIODevice::ReadOnly));
    QCOMPARE(trashed.readAll(), QByteArray("1"));
}

void tst_CaseStore::removeKeepsActsOtherCasesName()
{
    AppPaths::acts(); // made on first use
    QVERIFY(TestHome::put(u"Acts/shared.pdf"_s, "s"));
    CaseAttachment a;
    a.id = QUuid::createUuid();
    a.file = u"shared.pdf"_s;
    CourtCase one = makeCase(u"A"_s), other = makeCase(u"B"_s), elsewhere = makeCase(u"C"_s);
    one.attachments = other.attachments = elsewhere.attachments = {a};
    QVERIFY(CaseStore::write({elsewhere}, u"cases_p.json"_s));
    CaseFiles::setAllFiles({u"cases.json"_s, u"cases_p.json"_s});
    CaseStore store(u"cases.json"_s);
    store.setCases({one, other});
    store.remove(one.id);
    QVERIFY(QFile::exists(AppPaths::acts() + u"/shared.pdf"_s)); // the other case here names it
    store.remove(other.id);
    QVERIFY(QFile::exists(AppPaths::acts() + u"/shared.pdf"_s)); // a profile's case names it
    QVERIFY(CaseStore::write({}, u"cases_p.json"_s));
    QVERIFY(TestHome::put(u"Acts/own.pdf"_s, "o"));
    CourtCase last = makeCase(u"D"_s);
    a.file = u"own.pdf"_s;
    last.attachments = {a};
    store.upsert(last);
    store.remove(last.id);
    QVERIFY(!QFile::exists(AppPaths::acts() + u"/own.pdf"_s));
}

void tst_CaseStore::fileBytesFollowEveryEdit()
{
    // Saving reuses the bytes of unchanged cases; the file must still be exactly the list as it is now.
    CaseStore store(u"cases.json"_s);
    auto fileIsList = [&] {
        return TestHome::bytes(u"cases.json"_s) == RecordCoder::encodeCases(store.cases());
    };
    store.setCases({});
    QVERIFY(fileIsList());
    CourtCase a = makeCase(u"A"_s, {hearing("2025-03-12T07:00:00Z")});
    CourtCase b = makeCase(u"B"_s);
    a.title = u"Caf\u00e9"_s; // precomposed
    store.setCases({a, b, makeCase(u"C"_s)});
    QVERIFY(fileIsList());

    a.title = u"Cafe\u0301"_s; // the same text for records, other characters in the file
    QCOMPARE(a, store.cases().first());
    store.upsert(a);
    QVERIFY(fileIsList());
    QVERIFY(TestHome::bytes(u"cases.json"_s).contains(u"Cafe\u0301"_s.toUtf8()));

    a.hearings.first().postponed = true;
    store.setCases({b, a, a}); // reordered, and one id twice
    QVERIFY(fileIsList());
    CourtCase a2 = a;
    a2.notes = u"second copy differs"_s;
    store.setCases({a, a2});
    QVERIFY(fileIsList());
    store.remove(a.id);
    QVERIFY(fileIsList());
    QCOMPARE(TestHome::bytes(u"cases.json"_s), QByteArray("[]\n"));
    store.replaceQuietly({b});
    store.toggleArchive(b.id);
    QVERIFY(fileIsList());
}

void tst_CaseStore::fileBytesFollowEditsAfterOthersWrote_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("between");
    for (const int count : {3, int(CaseStore::backgroundSaveCases) + 5}) {
        const QByteArray size = count < CaseStore::backgroundSaveCases ? "short list: " : "long list: ";
        for (const char *how : {"replaced", "changed in place", "changed in place, time and size kept",
                                "separator changed in place, time and size kept", "write failed"})
            QTest::newRow(QByteArray(size + how).constData()) << count << QString::fromLatin1(how);
    }
}

void tst_CaseStore::fileBytesFollowEditsAfterOthersWrote()
{
    // Unchanged cases are copied from the file written last: whatever happened to that file meanwhile, the
    // next save must still write exactly the list.
    QFETCH(int, count);
    QFETCH(QString, between);
    CaseStore store(u"cases.json"_s);
    QList<CourtCase> list;
    for (int i = 0; i < count; ++i)
        list.append(makeCase(u"N-"_s + QString::number(i), {hearing("2025-03-12T07:00:00Z")}));
    store.setCases(list);
    store.flush();
    const QString path = store.filePath();
    if (between == u"replaced") {
        // Another program's atomic write: the same length, other bytes.
        QByteArray other = TestHome::bytes(u"cases.json"_s);
        other.replace("N-1", "X-1");
        QVERIFY(FileStore::writeAtomically(path, other));
    } else if (between.contains(u"changed in place")) {
        struct stat before
        {
        };
        QCOMPARE(::stat(QFile::encodeName(path).constData(), &before), 0);
        {
            QFile f(path);
            QVERIFY(f.open(QIODevice::ReadWrite));
            QByteArray bytes = f.readAll();
            if (between.startsWith(u"separator"))
                bytes.replace(bytes.indexOf("},\n"), 3, "} \n"); // between the first two cases: no JSON
            else
                bytes.replace("N-1", "Y-1");
            QVERIFY(f.seek(0));
            QCOMPARE(f.write(bytes), bytes.size());
        }
        if (between.endsWith(u"kept")) {
            // Within one tick of the file system's clock: only the bytes tell the change.
            const timespec times[2] = {before.st_atim, before.st_mtim};
            QCOMPARE(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0);
        }
    } else {
        const WriteFailure failure(64);
        CourtCase c = list.at(0);
        c.notes = u"lost on the full disk"_s;
        store.upsert(c);
        store.flush();
        QVERIFY(!store.saveError().isEmpty());
    }
    CourtCase edited = list.at(count - 1);
    edited.notes = u"edited"_s;
    store.upsert(edited);
    store.flush();
    QVERIFY(store.saveError().isEmpty());
    QCOMPARE(TestHome::bytes(u"cases.json"_s), RecordCoder::encodeCases(store.cases()));
    UnsavedChanges::shared().retryAll();
}

void tst_CaseStore::failedWriteKeepsOldFileAndList_data()
{
    QTest::addColumn<int>("count");
    QTest::newRow("short list, written at once") << 100;
    QTest::newRow("long list, written in the background") << int(CaseStore::backgroundSaveCases) + 50;
}

void tst_CaseStore::failedWriteKeepsOldFileAndList()
{
    QFETCH(int, count);
    CaseStore store(u"cases.json"_s);
    store.setCases({makeCase(u"A"_s)});
    const QByteArray before = TestHome::bytes(u"cases.json"_s);
    QVERIFY(!before.isEmpty());

    QList<CourtCase> big;
    for (int i = 0; i < count; ++i)
        big.append(makeCase(u"N-"_s + QString::number(i)));
    {
        // The disk fills up halfway through the new file.
        WriteFailure failure(qMax<qint64>(before.size() * 3, 4096));
        store.setCases(big);
        // A background write reports through the event loop, as the window hears of it.
        QTRY_VERIFY(!UnsavedChanges::shared().isEmpty());
    }
    QCOMPARE(TestHome::bytes(u"cases.json"_s), before);
    QCOMPARE(store.cases().size(), count);                           // the list in memory stays
    QCOMPARE(TestHome::rootEntries(), QStringList{u"cases.json"_s}); // no half-written leftovers

    QCOMPARE(store.saveError(), WriteFailure::reason());
    QCOMPARE(UnsavedChanges::shared().reason(), WriteFailure::reason());

    QVERIFY(UnsavedChanges::shared().retryAll()); // room again: what the quit does writes everything
    QCOMPARE(fileCases(u"cases.json"_s).size(), count);
    QVERIFY(store.saveError().isEmpty());
}

void tst_CaseStore::backgroundWritesInOrderNewestWins()
{
    QList<CourtCase> list;
    for (int i = 0; i < CaseStore::backgroundSaveCases; ++i)
        list.append(makeCase(u"N-"_s + QString::number(i)));
    CaseStore store(u"cases.json"_s);

    // Each write waits at the gate until the test lets it go, and notes what the file held when it began.
    QSemaphore go;
    QMutex lock;
    QStringList heldAtStart;
    FileWriter::setGate([&](const QString &path) {
        const QList<CourtCase> now =
            RecordCoder::decodeCases(FileStore::read(path).data).value_or(QList<CourtCase>());
        {
            const QMutexLocker locked(&lock);
            heldAtStart.append(now.isEmpty() ? u"none"_s : now.first().number);
        }
        go.tryAcquire(1, 30000);
    });
    const auto edit = [&](const QString &first) {
        list.first().number = first;
        store.setCases(list);
    };
    edit(u"first"_s);  // written at once, held at the gate
    edit(u"second"_s); // waits
    edit(u"third"_s);  // replaces the waiting one
    QCOMPARE(store.cases().first().number, u"third"_s);
    go.release(3);
    store.flush();
    FileWriter::setGate({});

    // Two writes: the first one whole before the newest began; the replaced one never.
    QCOMPARE(heldAtStart, (QStringList{u"none"_s, u"first"_s}));
    QCOMPARE(fileCases(u"cases.json"_s).first().number, u"third"_s);
    QCOMPARE(fileCases(u"cases.json"_s).size(), list.size());
    QVERIFY(UnsavedChanges::shared().isEmpty());
}

namespace {

// A list long enough to be written in the background: "N-0", "N-1", ...
QList<CourtCase> longList()
{
    QList<CourtCase> list;
    for (int i = 0; i < int(CaseStore::backgroundSaveCases) + 40; ++i)
        list.append(makeCase(u"N-"_s + QString::number(i)));
    return list;
}

// Holds every store write at its start until it is let go, and counts the writes that came to it.
class HeldWrites
{
public:
    HeldWrites()
    {
        FileWriter::setGate([this](const QString &) {
            m_started.fetchAndAddOrdered(1);
            m_go.tryAcquire(1, TestMain::hangGuardMs);
        });
    }
    ~HeldWrites()
    {
        FileWriter::setGate({});
        m_go.release(1000);
    }
    HeldWrites(const HeldWrites &) = delete;
    HeldWrites &operator=(const HeldWrites &) = delete;

    void letGo(int writes = 1) { m_go.release(writes); }
    int started() const { return m_started.loadAcquire(); }

private:
    QSemaphore m_go;
    QAtomicInt m_started = 0;
};

} // namespace

void tst_CaseStore::editsMeetingHeldWritesAllLand_data()
{
    QTest::addColumn<bool>("savedBefore");
    QTest::newRow("opened on a file never written by it") << false;
    QTest::newRow("after a save of its own") << true;
}

void tst_CaseStore::editsMeetingHeldWritesAllLand()
{
    // Edits come while a write is held before its content: the edits in place join it, an added or removed
    // case (the list's positions change) goes to the next write, and a write of every case takes none. Every
    // edit is in the file once the writes are let go, and the list is never copied for the writer (but for
    // its first write of every case).
    QFETCH(bool, savedBefore);
    const int count = int(CaseStore::backgroundSaveCases) + 40;
    QList<CourtCase> list;
    for (int i = 0; i < count; ++i)
        list.append(makeCase(u"N-"_s + QString::number(i), {hearing("2025-03-12T07:00:00Z")}));
    QVERIFY(CaseStore::write(list, u"cases.json"_s));
    CaseStore store(u"cases.json"_s);
    if (savedBefore)
        QVERIFY(store.save());

    HeldWrites held;
    int edits = 0;
    int writes = 0;
    for (int round = 0; round < 12; ++round) {
        for (int k = 0; k < 3; ++k) {
            const CourtCase *data = store.cases().constData();
            CourtCase c = store.cases().at((edits * 37) % count);
            c.notes = u"edit "_s + QString::number(edits++);
            store.upsert(c);
            if (k == 1)
                store.toggleArchive(store.cases().at((edits * 11) % count).id);
            // In place, with no copy of the list: the running write holds only where the cases stand.
            if (savedBefore || round > 0)
                QCOMPARE(store.cases().constData(), data);
        }
        if (round == 5)
            store.upsert(makeCase(u"ADDED"_s)); // the list grows while a write runs
        if (round == 8)
            store.remove(store.cases().at(3).id);
        // The held write, and a next one for what could not join it.
        const int now = (round == 0 && !savedBefore) || round == 5 || round == 8 ? 2 : 1;
        held.letGo(now);
        store.flush();
        writes += now;
        QCOMPARE(held.started(), writes);
        QVERIFY(store.saveError().isEmpty());
        QCOMPARE(TestHome::bytes(u"cases.json"_s), RecordCoder::encodeCases(store.cases()));
    }
}

namespace {

// Passes writes on, going back with the writer, and runs `hook` once, at the first write that holds `needle`
// (at the first write at all when empty): a moment inside a write, on its thread.
class WriteHook : public QIODevice
{
public:
    WriteHook(QIODevice &out, QByteArray needle, std::function<void()> hook)
        : m_out(out), m_needle(std::move(needle)), m_hook(std::move(hook))
    {
        open(QIODevice::WriteOnly);
    }
    bool seek(qint64 pos) override { return m_out.seek(pos) && QIODevice::seek(pos); }

protected:
    qint64 readData(char *, qint64) override { return -1; }
    qint64 writeData(const char *data, qint64 len) override
    {
        if (m_hook && (m_needle.isEmpty() || QByteArrayView(data, len).contains(m_needle)))
            std::exchange(m_hook, {})();
        return m_out.write(data, len);
    }

private:
    QIODevice &m_out;
    QByteArray m_needle;
    std::function<void()> m_hook;
};

} // namespace

void tst_CaseStore::editsJoinTheWriteUnderWay()
{
    // When the write hands its first bytes on, it has taken the cases before the one changed since the last
    // file. Edits ahead of it go out with it; edits behind it too, the write going back for them, as long as
    // what it writes again stays within half the list.
    QList<CourtCase> list;
    for (int i = 0; i < 6000; ++i)
        list.append(makeCase(u"N-"_s + QString::number(i), {hearing("2025-03-12T07:00:00Z")}));
    const QString path = TestHome::path(u"cases.json"_s);
    CaseFileEncoder encoder;
    const auto writeJob = [&](const std::shared_ptr<CaseFileEncoder::Job> &job, const QByteArray &needle,
                              std::function<void()> hook) {
        const bool ok = FileStore::writeAtomically(path, [&](QIODevice &out) {
            WriteHook hooked(out, needle, std::move(hook));
            return CaseFileEncoder::write(*job, hooked);
        });
        if (ok)
            CaseFileEncoder::landed(*job, path);
        return !encoder.finished(*job, ok) && ok;
    };
    QVERIFY(writeJob(encoder.job(list), {}, {})); // every case: nothing is known of the file yet

    const auto edit = [&](qsizetype position, const QString &notes) {
        list[position].notes = notes;
        encoder.changedAt(position);
    };
    // The cases before it fit in the first piece the write copies.
    QVERIFY(1000 * (CaseFileEncoder::encodeElement(list.first()).size() + 2) < (1 << 20));
    edit(1000, u"changed before the write"_s);
    const std::shared_ptr<CaseFileEncoder::Job> job = encoder.job(list);
    QList<CourtCase> expected = list;
    QVERIFY(writeJob(job, {}, [&] {
        {
            const std::lock_guard lock(job->joined->lock);
            QCOMPARE(job->joined->head, qsizetype(1000));
        }
        edit(1000, u"newer while the write runs"_s);
        QVERIFY(encoder.joinRunning(1000, list[1000]));
        edit(5990, u"ahead of the write"_s);
        QVERIFY(encoder.joinRunning(5990, list[5990]));
        edit(10, u"behind the write"_s);
        QVERIFY(encoder.joinRunning(10, list[10])); // 990 taken again
        edit(0, u"further behind"_s);
        QVERIFY(encoder.joinRunning(0, list[0])); // 1,000 more
        edit(5, u"behind again"_s);
        QVERIFY(encoder.joinRunning(5, list[5])); // 995 more, 15 of the 3,000 left
        edit(1, u"past what the write takes again"_s);
        QVERIFY(!encoder.joinRunning(1, list[1]));
        for (const qsizetype position : {1000, 5990, 10, 0, 5})
            expected[position] = list[position];
    }));
    QCOMPARE(job->rewinds, 1);
    QCOMPARE(TestHome::bytes(u"cases.json"_s), RecordCoder::encodeCases(expected));

    // Only the edit past the budget is left for the next, which copies the rest from this file. A case the
    // write goes back for at the very end comes out shorter than it was written: the file ends where the
    // list does.
    edit(5990, u"a long note "_s.repeated(400));
    const std::shared_ptr<CaseFileEncoder::Job> next = encoder.job(list);
    QVERIFY(!next->whole);
    QCOMPARE(next->fresh.size(), size_t(2));
    QCOMPARE(next->fresh.front().first, qsizetype(1));
    QVERIFY(writeJob(next, "a long note", [&] {
        edit(5990, u"short"_s);
        QVERIFY(encoder.joinRunning(5990, list[5990]));
    }));
    QCOMPARE(next->rewinds, 1);
    QCOMPARE(TestHome::bytes(u"cases.json"_s), RecordCoder::encodeCases(list));

    QVERIFY(writeJob(encoder.job(list), {}, [&] {
        // Once a list is replaced, the positions the write took no longer hold: nothing joins.
        const QList<CourtCase> before = list;
        list.removeAt(0);
        encoder.replaced(before, list);
        edit(5000, u"after the list changed"_s);
        QVERIFY(!encoder.joinRunning(5000, list[5000]));
    }));
    QVERIFY(writeJob(encoder.job(list), {}, {}));
    QCOMPARE(TestHome::bytes(u"cases.json"_s), RecordCoder::encodeCases(list));
}

void tst_CaseStore::joinedEditOfFailedWriteIsWrittenAgain()
{
    // An edit that joined a write which then failed is not left to the next edit: a write follows at once.
    const QList<CourtCase> list = longList();
    const qsizetype count = list.size();
    CaseStore store(u"cases.json"_s);
    store.setCases(list);
    store.flush();

    HeldWrites held;
    CourtCase first = store.cases().at(1);
    first.notes = u"starts the write"_s;
    store.upsert(first);
    CourtCase joined = store.cases().at(count - 2);
    joined.notes = u"joins the held write"_s;
    store.upsert(joined);
    {
        const WriteFailure failure(64);
        held.letGo();
        QTRY_COMPARE_WITH_TIMEOUT(held.started(), 2, TestMain::hangGuardMs);
        QCOMPARE(store.saveError(), WriteFailure::reason());
    }
    held.letGo();
    store.flush();
    QCOMPARE(held.started(), 2);
    QVERIFY(store.saveError().isEmpty());
    QCOMPARE(TestHome::bytes(u"cases.json"_s), RecordCoder::encodeCases(store.cases()));
}

void tst_CaseStore::nextWriteBeginsBeforeTheLastLands_data()
{
    QTest::addColumn<bool>("lastLands");
    QTest::newRow("the write before lands") << true;
    QTest::newRow("the write before fails at its end") << false;
}

void tst_CaseStore::nextWriteBeginsBeforeTheLastLands()
{
    // An edit made while a write waits to put its complete file in place (here: another process holds the
    // file) begins the next write at once, which copies the unchanged cases from the file not yet in place.
    // Whether that one lands or fails (its file is then removed), the next one lands after it with every
    // edit.
    QFETCH(bool, lastLands);
    const QList<CourtCase> list = longList();
    const qsizetype count = list.size();
    CaseStore store(u"cases.json"_s);
    store.setCases(list);
    store.flush();
    const QByteArray saved = TestHome::bytes(u"cases.json"_s);

    Deadline::setManual(true);
    QAtomicInt waits = 0;
    FileLock::setWaitHook([&waits] { waits.fetchAndAddOrdered(1); });
    const auto restore = qScopeGuard([] {
        FileLock::setWaitHook({});
        Deadline::setManual(false);
    });
    std::optional<FileLock> other(std::in_place, store.filePath()); // another process's hold, for the writers
    QVERIFY(other->isLocked());
    {
        HeldWrites held;
        CourtCase first = store.cases().at(10);
        first.notes = u"the write before"_s;
        store.upsert(first);
        held.letGo();
        QTRY_COMPARE_WITH_TIMEOUT(waits.loadAcquire(), 1, TestMain::hangGuardMs); // complete, not in place
        CourtCase second = store.cases().at(count - 10);
        second.notes = u"the next write"_s;
        store.upsert(second);
        QTRY_COMPARE_WITH_TIMEOUT(held.started(), 2, TestMain::hangGuardMs);
        QCOMPARE(TestHome::bytes(u"cases.json"_s), saved); // nothing landed yet
        if (lastLands) {
            other.reset();
        } else {
            QCOMPARE(Deadline::passAll(), 1); // the wait for the hold ends: that write fails
            QTRY_COMPARE_WITH_TIMEOUT(store.saveError(), FileLock::busyMessage(), TestMain::hangGuardMs);
            QCOMPARE(TestHome::bytes(u"cases.json"_s), saved);
        }
        held.letGo();
        if (!lastLands) {
            QTRY_COMPARE_WITH_TIMEOUT(waits.loadAcquire(), 2, TestMain::hangGuardMs);
            other.reset();
        }
        store.flush();
    }
    store.flush();
    QVERIFY(store.saveError().isEmpty());
    QCOMPARE(TestHome::bytes(u"cases.json"_s), RecordCoder::encodeCases(store.cases()));
    QCOMPARE(fileCases(u"cases.json"_s).at(10).notes, u"the write before"_s);
    QCOMPARE(TestHome::rootEntries(), QStringList{u"cases.json"_s}); // no file of the failed write left
}

void tst_CaseStore::saveAsksWidgetsToReload()
{
    WidgetReload listener;
    if (!listener.isListening())
        QSKIP("no session bus");
    QSignalSpy reloads(&listener, &WidgetReload::reloadRequested);
    CaseStore store(u"cases.json"_s);
    store.setCases({makeCase(u"A"_s)});
    QTRY_COMPARE(reloads.count(), 1);

    // Also after a failed write.
    {
        WriteFailure failure(1);
        store.setCases({makeCase(u"B"_s)});
    }
    QTRY_COMPARE(reloads.count(), 2);
}

void tst_CaseStore::upcoming()
{
    CourtCase a =
        makeCase(u"A"_s, {hearing("2025-03-12T07:00:00Z"), hearing("2025-03-10T05:00:00Z"), // 08:00 today
                          hearing("2025-03-11T07:00:00Z", true), hearing("2025-03-09T07:00:00Z")});
    CourtCase archived = makeCase(u"X"_s, {hearing("2025-03-11T06:00:00Z")});
    archived.archived = true;
    CourtCase b = makeCase(u"B"_s, {hearing("2025-03-12T07:00:00Z"), hearing("2025-03-12T07:00:00Z")});
    CaseStore store(u"cases.json"_s);
    store.setCases({a, archived, b});

    const QList<UpcomingHearing> all = store.upcoming(10);
    QList<QUuid> ids;
    for (const UpcomingHearing &u : all)
        ids.append(u.id());
    const QList<QUuid> expected{a.hearings[1].id, a.hearings[0].id, b.hearings[0].id, b.hearings[1].id};
    QCOMPARE(ids, expected);
    QCOMPARE(all.first().c.number, u"A"_s);
    QCOMPARE(store.upcoming(2).size(), 2);
    QVERIFY(store.upcoming(0).isEmpty());

    // At midnight the hearing of the day before no longer counts.
    Clock::setNow(at("2025-03-10T21:00:00Z"));
    QCOMPARE(store.upcoming(10).first().id(), a.hearings[0].id);
}

void tst_CaseStore::staticWriteKeepsDamagedFileAside()
{
    QVERIFY(TestHome::put(u"cases.json"_s, "not json"));
    QVERIFY(CaseStore::write({makeCase(u"R"_s)}, u"cases.json"_s));
    QCOMPARE(numbers(fileCases(u"cases.json"_s)), QStringList{u"R"_s});
    const QStringList aside =
        QDir(AppPaths::container()).entryList({u"cases.json.unreadable-*"_s}, QDir::Files);
    QCOMPARE(aside.size(), 1);
    QCOMPARE(TestHome::bytes(aside.first()), QByteArray("not json"));

    // A good file is simply replaced.
    QVERIFY(CaseStore::write({}, u"cases.json"_s));
    QCOMPARE(QDir(AppPaths::container()).entryList({u"cases.json.unreadable-*"_s}, QDir::Files).size(), 1);
}

PELLANOR_TEST_MAIN(tst_CaseStore, .sessionBus = true)
#include "tst_CaseStore.moc"
