#include "AppPaths.h"
#include "Settings.h"
#include "TestHome.h"
#include "TestMain.h"
#include "WriteFailure.h"

#include "Clock.h"
#include "FileStore.h"
#include "IsoDate.h"
#include "KeptFiles.h"
#include "RecordCoder.h"
#include "TaskMerge.h"
#include "TaskStore.h"
#include "UnsavedChanges.h"
#include "WidgetReload.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTest>

#include <cerrno>
#include <sys/stat.h>

using namespace Qt::Literals::StringLiterals;

namespace {

QDateTime at(const char *iso)
{
    return *IsoDate::parse(QString::fromLatin1(iso));
}

const QDateTime epoch = QDateTime::fromSecsSinceEpoch(0, Qt::UTC);

MatrixTask task(const QString &title, Quadrant q = Quadrant::doNow,
                std::optional<QDateTime> due = std::nullopt, bool done = false)
{
    MatrixTask t = MatrixTask::create(title, q, due);
    t.created = at("2025-01-01T00:00:00Z");
    t.done = done;
    return t;
}

QList<MatrixTask> fileTasks(const QString &name)
{
    return RecordCoder::decodeTasks(TestHome::bytes(name)).value_or(QList<MatrixTask>{task(u"?"_s)});
}

QStringList titles(const QList<MatrixTask> &tasks)
{
    QStringList out;
    for (const MatrixTask &t : tasks)
        out.append(t.title);
    return out;
}

} // namespace

class tst_TaskStore : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();

    void firstRunWritesSample();
    void profileStoreStartsAsSavedCopy_data();
    void profileStoreStartsAsSavedCopy();
    void damagedFileIsSetAsideAtLoad_data();
    void damagedFileIsSetAsideAtLoad();
    void stampsNewAndChangedTasksOnly();
    void equalListStillSavesAndReports();
    void tombstonesInProfileStoresOnly();
    void editsOfUnknownIds();
    void moveToSameQuadrant();
    void replaceQuietly();
    void itemsOrder();
    void failedWriteKeepsOldFile();
    void merge_data();
    void merge();
    void saveAsksWidgetsToReload();
    void followedStoreTakesInOtherWriters();

private:
    TestHome m_home;
};

void tst_TaskStore::initTestCase()
{
    FileStore::setOwner(true); // the application, as far as these stores go
    QVERIFY(m_home.isValid());
}

void tst_TaskStore::init()
{
    TestHome::clear();
    Clock::setTimeZone(QTimeZone("Europe/Moscow"));
    Clock::setNow(at("2025-03-10T09:00:00Z"));
    // No daily backup in these cases: they are about the task file alone.
    Settings::group().setValue(u"lastBackup"_s, u"2025-03-10T08:00:00Z"_s);
}

void tst_TaskStore::firstRunWritesSample()
{
    TaskStore store(u"tasks.json"_s);
    QCOMPARE(store.tasks().size(), 8);
    QCOMPARE(store.tasks().first().title, u"Подготовить иск в суд"_s);
    QCOMPARE(store.tasks().first().due, at("2025-03-09T21:00:00Z").addSecs(43200)); // 12:00 in Moscow
    // Written at once, so that a second store (a widget's) sees the same ids.
    QCOMPARE(fileTasks(u"tasks.json"_s), store.tasks());
    QCOMPARE(TaskStore(u"tasks.json"_s).tasks(), store.tasks());
    QCOMPARE(store.items(Quadrant::plan).size(), 2);
    QCOMPARE(store.items(Quadrant::delegate).size(), 1);
    QCOMPARE(store.items(Quadrant::drop).size(), 1);

    Clock::setNow(at("2025-03-10T09:15:30Z").addMSecs(900));
    const QUuid id = store.tasks().at(2).id;
    store.toggle(id);
    const QList<MatrixTask> saved = fileTasks(u"tasks.json"_s);
    QCOMPARE(saved.size(), 8);
    for (const MatrixTask &t : saved) {
        QCOMPARE(t.done, t.id == id);
        QCOMPARE(t.updated, t.id == id ? at("2025-03-10T09:15:30Z") : epoch);
    }
}

void tst_TaskStore::profileStoreStartsAsSavedCopy_data()
{
    QTest::addColumn<bool>("localExists");
    QTest::newRow("copy of the local tasks") << true;
    QTest::newRow("no local tasks either") << false;
}

void tst_TaskStore::profileStoreStartsAsSavedCopy()
{
    QFETCH(bool, localExists);
    const QList<MatrixTask> local{task(u"one"_s), task(u"two"_s, Quadrant::plan)};
    if (localExists)
        QVERIFY(TestHome::put(u"tasks.json"_s, RecordCoder::encodeTasks(local)));
    int calls = 0;
    TaskStore store(u"tasks_x.json"_s);
    store.setOnChange([&] { ++calls; });
    QCOMPARE(store.tasks(), localExists ? local : QList<MatrixTask>());
    QCOMPARE(fileTasks(u"tasks_x.json"_s), store.tasks());
    QVERIFY(store.deleted().isEmpty());
    QCOMPARE(QFile::exists(TestHome::path(u"tasks.json"_s)), localExists);
}

void tst_TaskStore::damagedFileIsSetAsideAtLoad_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QByteArray>("content"); // empty: a folder; "fifo": a FIFO nobody writes to
    QTest::newRow("local, id is a number") << u"tasks.json"_s << QByteArray(R"([{"id": 5, "title": "x"}])");
    QTest::newRow("local, done is a number") << u"tasks.json"_s << QByteArray(R"([{"done": 1}])");
    QTest::newRow("profile, not JSON") << u"tasks_p.json"_s << QByteArray("[");
    QTest::newRow("profile, a folder") << u"tasks_p.json"_s << QByteArray();
    QTest::newRow("local, a FIFO") << u"tasks.json"_s << QByteArray("fifo");
    QTest::newRow("profile, a FIFO") << u"tasks_p.json"_s << QByteArray("fifo");
}

void tst_TaskStore::damagedFileIsSetAsideAtLoad()
{
    QFETCH(QString, file);
    QFETCH(QByteArray, content);
    const bool fifo = content == "fifo";
    // The clock stands still: an earlier row kept a copy of the same name.
    for (const QString &kept : KeptFiles::shared().paths())
        KeptFiles::shared().dismiss(kept);
    if (content.isEmpty())
        QVERIFY(QDir().mkpath(TestHome::path(file)));
    else if (fifo)
        QCOMPARE(::mkfifo(QFile::encodeName(TestHome::path(file)).constData(), 0600), 0);
    else
        QVERIFY(TestHome::put(file, content));
    QVERIFY(TestHome::put(u"tasks.json.other"_s, "unrelated"));

    TaskStore store(file);
    QVERIFY(store.tasks().isEmpty());
    const QStringList aside =
        QDir(AppPaths::container())
            .entryList({file + u".unreadable-*"_s}, QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot);
    QCOMPARE(aside.size(), 1);
    if (!content.isEmpty() && !fifo)
        QCOMPARE(TestHome::bytes(aside.first()), content);
    QCOMPARE(KeptFiles::shared().paths().last(), TestHome::path(aside.first()));
    // Loading wrote nothing in its place, but for an empty list on "tasks.json": no widget's store may take
    // the missing file for a first run.
    if (file == u"tasks.json"_s)
        QCOMPARE(TestHome::bytes(file), RecordCoder::encodeTasks({}));
    else
        QVERIFY(!QFileInfo::exists(TestHome::path(file)));

    // A save without a change (the settings window does this) writes the empty list and keeps nothing more.
    store.save();
    QCOMPARE(fileTasks(file), QList<MatrixTask>());
    QCOMPARE(QDir(AppPaths::container())
                 .entryList({file + u".unreadable-*"_s}, QDir::AllEntries | QDir::System)
                 .size(),
             1);
    QCOMPARE(TestHome::bytes(u"tasks.json.other"_s), QByteArray("unrelated"));
}

void tst_TaskStore::stampsNewAndChangedTasksOnly()
{
    const MatrixTask a = task(u"a"_s), b = task(u"b"_s), c = task(u"c"_s);
    QVERIFY(TestHome::put(u"tasks.json"_s, RecordCoder::encodeTasks({a, b, c})));
    TaskStore store(u"tasks.json"_s);
    QCOMPARE(store.tasks(), (QList<MatrixTask>{a, b, c}));

    Clock::setNow(at("2025-03-10T10:00:07Z").addMSecs(450));
    MatrixTask changed = b;
    changed.notes = u"call the court"_s;
    const MatrixTask added = task(u"d"_s);
    store.setTasks({c, changed, a, added}); // reordering alone stamps nothing
    const QDateTime now = at("2025-03-10T10:00:07Z");
    QCOMPARE(store.tasks().at(0).updated, epoch);
    QCOMPARE(store.tasks().at(1).updated, now);
    QCOMPARE(store.tasks().at(2).updated, epoch);
    QCOMPARE(store.tasks().at(3).updated, now);
    QCOMPARE(fileTasks(u"tasks.json"_s), store.tasks());
}

void tst_TaskStore::equalListStillSavesAndReports()
{
    TaskStore store(u"tasks_p.json"_s);
    store.add(task(u"a"_s));
    const QList<MatrixTask> before = store.tasks();
    QFile::remove(store.filePath());
    int calls = 0;
    store.setOnChange([&] { ++calls; });
    Clock::advance(100);
    store.setTasks(before);
    QCOMPARE(calls, 1);
    QCOMPARE(store.tasks(), before);
    QCOMPARE(fileTasks(u"tasks_p.json"_s), before);
}

void tst_TaskStore::tombstonesInProfileStoresOnly()
{
    for (const QString &file : {u"tasks.json"_s, u"tasks_p.json"_s}) {
        TestHome::clear();
        Clock::setNow(at("2025-03-10T09:00:00Z"));
        TaskStore store(file);
        store.setTasks({task(u"a"_s), task(u"b"_s)});
        const MatrixTask gone = store.tasks().first();
        Clock::setNow(at("2025-03-10T11:11:11Z").addMSecs(999));
        store.remove(gone.id);
        QCOMPARE(titles(store.tasks()), QStringList{u"b"_s});
        if (file == u"tasks.json") {
            QVERIFY(store.deleted().isEmpty());
            continue;
        }
        QCOMPARE(store.deleted().value(gone.id), at("2025-03-10T11:11:11Z"));
        // A task that comes back keeps its tombstone; a later deletion moves it on.
        Clock::advance(60);
        store.add(gone);
        QCOMPARE(store.deleted().value(gone.id), at("2025-03-10T11:11:11Z"));
        store.clearDone();
        store.remove(gone.id);
        QCOMPARE(store.deleted().value(gone.id), at("2025-03-10T11:12:11Z"));
        QCOMPARE(store.deleted().size(), 1);
    }
}

void tst_TaskStore::editsOfUnknownIds()
{
    QVERIFY(TestHome::put(u"tasks.json"_s, RecordCoder::encodeTasks({task(u"a"_s)})));
    TaskStore store(u"tasks.json"_s);
    int calls = 0;
    store.setOnChange([&] { ++calls; });
    QFile::remove(store.filePath());
    store.toggle(QUuid::createUuid());
    store.move(QUuid::createUuid(), Quadrant::drop);
    QCOMPARE(calls, 0);
    QVERIFY(!QFile::exists(store.filePath()));

    store.remove(QUuid::createUuid()); // still rewrites the file and reports
    QCOMPARE(calls, 1);
    QCOMPARE(titles(fileTasks(u"tasks.json"_s)), QStringList{u"a"_s});
}

void tst_TaskStore::moveToSameQuadrant()
{
    TaskStore store(u"tasks_p.json"_s);
    store.add(task(u"a"_s, Quadrant::plan));
    const MatrixTask before = store.tasks().first();
    int calls = 0;
    store.setOnChange([&] { ++calls; });
    Clock::advance(3600);
    store.move(before.id, Quadrant::plan);
    QCOMPARE(calls, 1);
    QCOMPARE(store.tasks().first(), before);
    store.move(before.id, Quadrant::drop);
    QCOMPARE(store.tasks().first().quadrant, Quadrant::drop);
    QCOMPARE(store.tasks().first().updated, at("2025-03-10T10:00:00Z"));
}

void tst_TaskStore::replaceQuietly()
{
    TaskStore store(u"tasks_p.json"_s);
    store.setTasks({task(u"a"_s), task(u"b"_s)});
    int calls = 0;
    store.setOnChange([&] { ++calls; });
    QSignalSpy changed(&store, &TaskStore::tasksChanged);
    const QList<MatrixTask> server{task(u"server"_s)};
    store.replaceQuietly(server);
    QCOMPARE(calls, 0);
    QCOMPARE(changed.count(), 1);
    QCOMPARE(store.tasks(), server); // not stamped
    QVERIFY(store.deleted().isEmpty());
    QCOMPARE(fileTasks(u"tasks_p.json"_s), server);
}

void tst_TaskStore::itemsOrder()
{
    const QDateTime day = at("2025-03-10T00:00:00Z");
    const QList<MatrixTask> list{
        task(u"done 09:00"_s, Quadrant::doNow, day.addSecs(9 * 3600), true),
        task(u"open, no due"_s),
        task(u"other quadrant"_s, Quadrant::plan, day),
        task(u"open 15:00"_s, Quadrant::doNow, day.addSecs(15 * 3600)),
        task(u"open 10:00"_s, Quadrant::doNow, day.addSecs(10 * 3600)),
        task(u"open, no due 2"_s),
        task(u"done, no due"_s, Quadrant::doNow, std::nullopt, true),
    };
    QVERIFY(TestHome::put(u"tasks.json"_s, RecordCoder::encodeTasks(list)));
    TaskStore store(u"tasks.json"_s);
    QCOMPARE(titles(store.items(Quadrant::doNow)),
             (QStringList{u"open 10:00"_s, u"open 15:00"_s, u"open, no due"_s, u"open, no due 2"_s,
                          u"done 09:00"_s, u"done, no due"_s}));
    QCOMPARE(titles(store.items(Quadrant::plan)), QStringList{u"other quadrant"_s});
    QVERIFY(store.items(Quadrant::drop).isEmpty());
}

void tst_TaskStore::failedWriteKeepsOldFile()
{
    TaskStore store(u"tasks.json"_s);
    store.setTasks({task(u"kept"_s)});
    const QByteArray before = TestHome::bytes(u"tasks.json"_s);
    QList<MatrixTask> many;
    for (int i = 0; i < 300; ++i)
        many.append(task(u"task "_s + QString::number(i)));
    {
        WriteFailure failure(4096);
        store.setTasks(many);
    }
    QCOMPARE(TestHome::bytes(u"tasks.json"_s), before);
    QCOMPARE(store.tasks().size(), 300);
    QCOMPARE(TestHome::rootEntries(), QStringList{u"tasks.json"_s});
    // The system's reason, kept until a save works: the next change writes everything.
    QCOMPARE(store.saveError(), WriteFailure::reason());
    QCOMPARE(UnsavedChanges::shared().file(), u"tasks.json"_s);
    QCOMPARE(UnsavedChanges::shared().reason(), WriteFailure::reason());
    store.add(task(u"one more"_s));
    QVERIFY(store.saveError().isEmpty());
    QVERIFY(UnsavedChanges::shared().isEmpty());
    QCOMPARE(fileTasks(u"tasks.json"_s).size(), 301);
}

void tst_TaskStore::merge_data()
{
    // One task as each side holds it: "-" absent, "o" open, "d" done; the digit is its `updated` second.
    QTest::addColumn<QString>("base");
    QTest::addColumn<QString>("ours");
    QTest::addColumn<QString>("disk");
    QTest::addColumn<QString>("merged");
    QTest::newRow("ticked there, untouched here") << "o0"
                                                  << "o0"
                                                  << "d5"
                                                  << "d5";
    QTest::newRow("ticked there, older edit here") << "o0"
                                                   << "o3"
                                                   << "d5"
                                                   << "d5";
    QTest::newRow("unticked here later") << "d0"
                                         << "o7"
                                         << "d5"
                                         << "o7";
    QTest::newRow("same second: completion stays") << "o0"
                                                   << "o5"
                                                   << "d5"
                                                   << "d5";
    QTest::newRow("changed here only") << "o0"
                                       << "d4"
                                       << "o0"
                                       << "d4";
    QTest::newRow("new there") << "-"
                               << "-"
                               << "o2"
                               << "o2";
    QTest::newRow("new here") << "-"
                              << "o2"
                              << "-"
                              << "o2";
    QTest::newRow("deleted here") << "o0"
                                  << "-"
                                  << "o0"
                                  << "-";
    QTest::newRow("deleted here, ticked there") << "o0"
                                                << "-"
                                                << "d5"
                                                << "d5";
    QTest::newRow("deleted there") << "o0"
                                   << "o0"
                                   << "-"
                                   << "-";
    QTest::newRow("deleted there, edited here") << "o0"
                                                << "d5"
                                                << "-"
                                                << "d5";
}

void tst_TaskStore::merge()
{
    QFETCH(QString, base);
    QFETCH(QString, ours);
    QFETCH(QString, disk);
    QFETCH(QString, merged);
    const MatrixTask other = task(u"other"_s);
    const MatrixTask seed = task(u"t"_s);
    auto side = [&](const QString &code) {
        QList<MatrixTask> list{other};
        if (code != u"-"_s) {
            MatrixTask t = seed;
            t.done = code.at(0) == u'd';
            t.updated = epoch.addSecs(code.mid(1).toInt());
            list.append(t);
        }
        return list;
    };
    QCOMPARE(TaskMerge::merge(side(base), side(ours), side(disk)), side(merged));
}

void tst_TaskStore::saveAsksWidgetsToReload()
{
    WidgetReload listener;
    if (!listener.isListening())
        QSKIP("no session bus");
    QSignalSpy reloads(&listener, &WidgetReload::reloadRequested);
    TaskStore store(u"tasks.json"_s);
    QCOMPARE(reloads.count(), 0);
    store.add(task(u"a"_s));
    QTRY_COMPARE(reloads.count(), 1);
}

void tst_TaskStore::followedStoreTakesInOtherWriters()
{
    // The application's store follows its file: a task a widget ticked shows without an edit here, and the
    // next edit here keeps it.
    const MatrixTask a = task(u"a"_s), b = task(u"b"_s);
    QVERIFY(TestHome::put(u"tasks.json"_s, RecordCoder::encodeTasks({a, b})));
    TaskStore store(u"tasks.json"_s);
    store.follow();
    QSignalSpy changed(&store, &TaskStore::tasksChanged);
    TaskStore(u"tasks.json"_s).toggle(a.id); // the widget's button, in a store of its own
    QTRY_VERIFY_WITH_TIMEOUT(store.tasks().first().done, TestMain::hangGuardMs);
    QCOMPARE(changed.count(), 1);
    QVERIFY(!store.tasks().last().done);

    store.toggle(b.id);
    const QList<MatrixTask> saved = fileTasks(u"tasks.json"_s);
    QCOMPARE(saved.size(), 2);
    QVERIFY(saved.first().done && saved.last().done);
}

PELLANOR_TEST_MAIN(tst_TaskStore, .sessionBus = true)
#include "tst_TaskStore.moc"
