/*
 * Runs TaskStore's backups and restores against real files in a test home. A test writes
 * "tasks.json" and perhaps "cases.json", opens a store, and then looks at the Backups folder, the
 * settings, the stored files and the toast. Opening the store of "tasks.json" makes the daily
 * backup by itself when "lastBackup" is missing or more than a day old, so tests that want no such
 * extra file first set it to an hour ago. The clock stands still unless a test moves it, which
 * makes file names and stamps predictable. Toasts arrive through the event loop, hence the waiting
 * comparisons.
 */
#include "Settings.h"
#include "TestHome.h"
#include "TestMain.h"
#include "WriteFailure.h"

#include "BackupBundle.h"
#include "CaseStore.h"
#include "Clock.h"
#include "IsoDate.h"
#include "L10n.h"
#include "LocalCaseStore.h"
#include "RecordCoder.h"
#include "TaskStore.h"
#include "Toasts.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QTest>
#include <QThread>

#include <cerrno>

#include <thread>

using namespace Qt::Literals::StringLiterals;

namespace {

// Lends a store to the backups the way the workspace manager lends the local database's one.
class Lender final : public LocalCaseStore
{
public:
    // Keeps a reference, so the lent store has to outlive the lender.
    explicit Lender(CaseStore &store) : m_store(store) {}
    CaseStore &localStore() override
    {
        // Once set, the flag stays set, so a single call from a wrong thread is still seen after
        // later calls from the right one.
        lentElsewhere = lentElsewhere || QThread::currentThread() != m_main;
        return m_store;
    }
    bool lentElsewhere = false;

private:
    CaseStore &m_store;
    // The thread that builds the lender counts as the main one, so build it on the test's own
    // thread.
    const QThread *m_main = QThread::currentThread();
};

// The text must parse, as the result is used without a check; that suits the fixed dates written
// in these tests.
QDateTime at(const char *iso)
{
    return *IsoDate::parse(QString::fromLatin1(iso));
}

// Only the creation date is fixed; the other fields stay as create() leaves them.
MatrixTask task(const QString &title)
{
    MatrixTask t = MatrixTask::create(title, Quadrant::plan);
    t.created = at("2025-01-01T00:00:00Z");
    return t;
}

CourtCase courtCase(const QString &number)
{
    CourtCase c = CourtCase::blank();
    c.number = number;
    c.created = c.updated = at("2025-01-01T00:00:00Z");
    return c;
}

// Keeps the order of the list, so comparisons with the result check the order as well as the
// content.
QStringList titles(const QList<MatrixTask> &tasks)
{
    QStringList out;
    for (const MatrixTask &t : tasks)
        out.append(t.title);
    return out;
}

QStringList numbers(const QList<CourtCase> &cases)
{
    QStringList out;
    for (const CourtCase &c : cases)
        out.append(c.number);
    return out;
}

// Keeps the order of TaskStore::backups(), which goes down by name. The stamp in a name runs from
// year to second, so among dated backups first() is the newest.
QStringList backupNames()
{
    QStringList names;
    for (const QString &p : TaskStore::backups())
        names.append(QFileInfo(p).fileName());
    return names;
}

// A failed check in here leaves only this helper: the test is marked as failed but goes on with
// its next line.
void putTasks(const QList<MatrixTask> &tasks)
{
    QVERIFY(TestHome::put(u"tasks.json"_s, RecordCoder::encodeTasks(tasks)));
}

// Gives back the full path, since restore() takes a path while TestHome::put() takes a name inside
// the home.
QString writeFile(const QString &name, const QByteArray &data)
{
    const QString path = TestHome::path(name);
    TestHome::put(name, data);
    return path;
}

// A bundle in the style another writer of this format produces: escaped slashes, " : " spacing, members in
// another order, lower-case ids.
const QByteArray foreignBundle = R"({
  "cases" : [
    {
      "id" : "6f1c8a52-3b9e-4d2a-9c61-0a7b5e2f4d13",
      "number" : "А40-123\/2025",
      "court" : "Арбитражный суд",
      "hearings" : [ { "date" : "2025-04-01T07:30:00Z", "room" : "505" } ],
      "updated" : "2025-02-01T10:00:00Z",
      "created" : "2025-01-15T10:00:00Z"
    }
  ],
  "version" : 7,
  "tasks" : [
    { "title" : "Подать отзыв", "quadrant" : 1, "done" : false, "id" : "0b5a1f2e-8c4d-4e6f-9a1b-2c3d4e5f6a7b",
      "created" : "2025-01-15T10:00:00Z", "updated" : "2025-01-16T10:00:00Z", "due" : "2025-03-20T09:00:00Z" }
  ],
  "comment" : "ignored"
})";

} // namespace

// Qt Test calls init() before every test and every data row, so rows do not see each other's
// files. A slot ending in "_data" supplies the rows for the slot of the same name without that
// ending.
class tst_Backups : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();

    void due_data();
    void due();
    void dailyBackupWhenDue_data();
    void dailyBackupWhenDue();
    void nothingToBackUp();
    void lastBackupSettingForms_data();
    void lastBackupSettingForms();
    void keepsThirtyNewest();
    void listingRules();
    void sameSecondReplaces();
    void failedBackupKeepsLastBackup();
    void bundleRoundTrip();
    void bundleUsesLentLocalStore();
    void otherThreadsReadLocalCasesFromFile();
    void restoreBundle_data();
    void restoreBundle();
    void restoreBareTaskListKeepsCases();
    void restoreIntoProfileStoreRecordsTombstones();
    void noRoomForSafetyBackupRestoresNothing();
    void restoreWhoseSaveFailsSaysSo_data();
    void restoreWhoseSaveFailsSaysSo();
    void badRestoreChangesNothing_data();
    void badRestoreChangesNothing();

private:
    TestHome m_home;
};

void tst_Backups::initTestCase()
{
    QVERIFY(m_home.isValid());
}

void tst_Backups::init()
{
    // Has to drop the settings too: keepsThirtyNewest() counts on finding no "lastBackup" from an
    // earlier test.
    TestHome::clear();
    // Backup names carry local time while "lastBackup" is in UTC, so the expected names hold only
    // in a fixed zone.
    Clock::setTimeZone(QTimeZone("Asia/Yerevan"));
    Clock::setNow(at("2025-03-10T09:00:00Z")); // 13:00 in Yerevan
    // No toast of an earlier test is left on the shared channel.
    QCoreApplication::processEvents();
    // Pending events are handled first, because a toast still queued would otherwise show up after
    // the channel was emptied.
    Toasts::shared().expire(Toasts::shared().message());
}

void tst_Backups::due_data()
{
    QTest::addColumn<qint64>("secondsAgo"); // negative: in the future
    QTest::addColumn<bool>("due");
    // The limit is strict: 86400 seconds are not enough, 86401 are.
    QTest::newRow("a day exactly") << qint64(86400) << false;
    QTest::newRow("a day and a second") << qint64(86401) << true;
    QTest::newRow("an hour") << qint64(3600) << false;
    QTest::newRow("just now") << qint64(0) << false;
    // Here the last backup lies 400 days ahead. If it counted as recent, no backup would be made
    // until the clock caught up with it.
    QTest::newRow("in the future: a clock that was wrong") << qint64(-400 * 86400) << true;
}

void tst_Backups::due()
{
    QFETCH(qint64, secondsAgo);
    QFETCH(bool, due);
    const QDateTime now = Clock::now();
    QCOMPARE(TaskStore::backupDue(now.addSecs(-secondsAgo), now), due);
    // With no last backup at all, one is due whatever the time.
    QVERIFY(TaskStore::backupDue(std::nullopt, now));
}

void tst_Backups::dailyBackupWhenDue_data()
{
    QTest::addColumn<qint64>("secondsAgo");
    QTest::addColumn<bool>("made");
    QTest::newRow("exactly a day: not yet") << qint64(86400) << false;
    QTest::newRow("a day and a second") << qint64(86401) << true;
    QTest::newRow("last backup in the future") << qint64(-30 * 86400) << true;
}

// Puts the same limit through the whole path: setting, store opening, file, new setting and toast.
void tst_Backups::dailyBackupWhenDue()
{
    QFETCH(qint64, secondsAgo);
    QFETCH(bool, made);
    // For 86401 seconds this gives 2025-03-09T08:59:59Z. The test clock stands on a whole second,
    // so the text loses nothing and the limit stays exact.
    const QString last = QString::fromLatin1(IsoDate::format(Clock::now().addSecs(-secondsAgo)));
    Settings::group().setValue(u"lastBackup"_s, last);
    putTasks({task(u"one"_s)});

    TaskStore store(u"tasks.json"_s);
    const QStringList names = backupNames();
    QCOMPARE(names.size(), made ? 1 : 0);
    if (!made) {
        QCOMPARE(Settings::group().string(u"lastBackup"_s), last);
        // One turn of the event loop delivers a toast if there is one; without it the next check
        // would pass even with a toast on its way.
        QTest::qWait(0);
        QVERIFY(Toasts::shared().message().isEmpty());
        return;
    }
    QCOMPARE(names.first(), u"backup_2025-03-10_13-00-00.json"_s); // local time
    QCOMPARE(Settings::group().string(u"lastBackup"_s), u"2025-03-10T09:00:00Z"_s);
    // The toast names the file on its second line, so the user can find it.
    QTRY_COMPARE(Toasts::shared().message(), L(u"backup.ok"_s) + u'\n' + names.first());
    const auto bundle = BackupBundle::decode(TestHome::bytes(u"Backups/"_s + names.first()));
    QVERIFY(bundle);
    QCOMPARE(bundle->version, 2);
    QCOMPARE(titles(bundle->tasks), QStringList{u"one"_s});

    // A profile's store never makes the daily backup.
    Clock::advance(2 * 86400);
    // Two days on, a backup is due again by the setting, so nothing but the store's own file keeps
    // it from making one.
    TaskStore profile(u"tasks_p.json"_s);
    QCOMPARE(backupNames().size(), 1);
}

void tst_Backups::nothingToBackUp()
{
    // A first run: the sample tasks are written, but they are not the user's and are not backed up.
    QVERIFY(!QFile::exists(TestHome::path(u"tasks.json"_s)));
    {
        TaskStore store(u"tasks.json"_s);
        QTest::qWait(0);
        QVERIFY(!store.tasks().isEmpty());
        QVERIFY(backupNames().isEmpty());
        QVERIFY(Toasts::shared().message().isEmpty());
    }
    // Replaces the samples with an empty list. A file that exists but is empty is no first run, so
    // no samples come back.
    putTasks({});
    {
        TaskStore store(u"tasks.json"_s);
        QTest::qWait(0);
        QVERIFY(backupNames().isEmpty());
        QVERIFY(Toasts::shared().message().isEmpty());
        // The day is not used up by an opening that had nothing to save, so the next one with data
        // still makes its backup.
        QVERIFY(!Settings::group().contains(u"lastBackup"_s));
    }
    // One case is enough to be worth a backup, even with an empty task list.
    QVERIFY(CaseStore::write({courtCase(u"A-1"_s)}, u"cases.json"_s));
    TaskStore store(u"tasks.json"_s);
    QCOMPARE(backupNames().size(), 1);
    const auto bundle = BackupBundle::decode(TestHome::bytes(u"Backups/"_s + backupNames().first()));
    QVERIFY(bundle);
    QVERIFY(bundle->tasks.isEmpty());
    QCOMPARE(numbers(bundle->cases), QStringList{u"A-1"_s});
}

void tst_Backups::lastBackupSettingForms_data()
{
    QTest::addColumn<QJsonValue>("stored");
    QTest::addColumn<bool>("made");
    QTest::newRow("an hour ago") << QJsonValue(u"2025-03-10T08:00:00Z"_s) << false;
    // A number is accepted as well as text and read as seconds since 1970, so it gives the same
    // result as the row above.
    QTest::newRow("seconds since the epoch, an hour ago")
        << QJsonValue(double(at("2025-03-10T08:00:00Z").toSecsSinceEpoch())) << false;
    // A value that cannot be read counts as no last backup: one backup too many is made rather
    // than none.
    QTest::newRow("unreadable text") << QJsonValue(u"yesterday"_s) << true;
    QTest::newRow("a list") << QJsonValue(QJsonArray{1}) << true;
}

void tst_Backups::lastBackupSettingForms()
{
    QFETCH(QJsonValue, stored);
    QFETCH(bool, made);
    Settings::group().setValue(u"lastBackup"_s, stored);
    putTasks({task(u"one"_s)});
    TaskStore store(u"tasks.json"_s);
    QCOMPARE(backupNames().size(), made ? 1 : 0);
}

void tst_Backups::keepsThirtyNewest()
{
    // Called for its effect: it makes the folder that the files below are put into.
    TaskStore::backupDir();
    QStringList old;
    // The names include 29 and 30 February, which do not exist; that does no harm, as the order
    // comes from the names as text.
    for (int day = 1; day <= 30; ++day) {
        const QString name = u"backup_2025-02-%1_08-00-00.json"_s.arg(day, 2, 10, QChar(u'0'));
        old.append(name);
        QVERIFY(TestHome::put(u"Backups/"_s + name, "{}"));
    }
    putTasks({task(u"one"_s)});
    // The new backup is the 31st, so exactly one has to go: the file of 1 February, which leaves 2
    // February as the last.
    TaskStore store(u"tasks.json"_s); // no "lastBackup": due
    const QStringList names = backupNames();
    QCOMPARE(names.size(), 30);
    QCOMPARE(names.first(), u"backup_2025-03-10_13-00-00.json"_s);
    QCOMPARE(names.last(), old.at(1)); // the oldest one went
    QVERIFY(!QFile::exists(TestHome::path(u"Backups/"_s + old.first())));
}

// Shows which files count as backups, and that pruning keeps to that list.
void tst_Backups::listingRules()
{
    const QString dir = TaskStore::backupDir();
    QVERIFY(QFileInfo(dir).isDir());
    // "X.JSON" fails on its capitals, ".json" has nothing before the ending, and "notes.txt" has
    // another ending. A leading dot alone does not shut a file out.
    for (const char *name :
         {"backup_2025-03-01_10-00-00.json", "zz.json", "X.JSON", ".json", "notes.txt", ".hidden.json"})
        QVERIFY(TestHome::put(u"Backups/"_s + QLatin1StringView(name), "{}"));
    // A folder with a matching name, and with something in it, so that treating it as an old
    // backup would lose content.
    QVERIFY(QDir().mkpath(dir + u"/folder.json/inside"_s));
    QCOMPARE(backupNames(),
             (QStringList{u"zz.json"_s, u"backup_2025-03-01_10-00-00.json"_s, u".hidden.json"_s}));

    // Pruning leaves what is not listed alone.
    QVERIFY(TestHome::put(u"tasks.json"_s, RecordCoder::encodeTasks({task(u"one"_s)})));
    // No "lastBackup" is set, so opening already makes a backup stamped 13-00-00.
    TaskStore store(u"tasks.json"_s);
    for (int i = 0; i < 30; ++i) {
        // A second's step gives every backup a name of its own; without it they would replace one
        // another.
        Clock::advance(1);
        QVERIFY(store.makeBackup());
    }
    const QStringList names = backupNames();
    // Three listed files, the opening backup and 30 more make 34. Going down by name, "zz.json"
    // and the stamps from 13-00-30 to 13-00-02 are kept, while 13-00-01, 13-00-00, the March 1
    // file and ".hidden.json" go.
    QCOMPARE(names.size(), 30);
    QCOMPARE(names.first(), u"zz.json"_s); // sorts first, so it is always kept
    QVERIFY(QFileInfo(dir + u"/folder.json/inside"_s).isDir());
    for (const char *name : {"X.JSON", ".json", "notes.txt"})
        QVERIFY(QFile::exists(dir + u'/' + QLatin1StringView(name)));
}

void tst_Backups::sameSecondReplaces()
{
    putTasks({task(u"first"_s)});
    Settings::group().setValue(u"lastBackup"_s, u"2025-03-10T08:00:00Z"_s);
    TaskStore store(u"tasks.json"_s);
    const auto a = store.makeBackup();
    store.add(task(u"second"_s));
    // The clock has not moved, so the name is the same and the file is written over. The later
    // content must win, which the count of two tasks shows.
    const auto b = store.makeBackup();
    QVERIFY(a && b);
    QCOMPARE(*a, *b);
    QCOMPARE(backupNames().size(), 1);
    QCOMPARE(BackupBundle::decode(TestHome::bytes(u"Backups/"_s + backupNames().first()))->tasks.size(), 2);
}

void tst_Backups::failedBackupKeepsLastBackup()
{
    // A regular file under the folder's name keeps the folder from being made, so the write fails
    // for any user.
    QVERIFY(TestHome::put(u"Backups"_s, "a file where the folder should be"));
    Settings::group().setValue(u"lastBackup"_s, u"2025-03-01T08:00:00Z"_s);
    putTasks({task(u"one"_s)});
    TaskStore store(u"tasks.json"_s);
    QTRY_VERIFY(Toasts::shared().message().startsWith(L(u"backup.fail"_s) + u'\n'));
    QVERIFY(Toasts::shared().message().size() >
            L(u"backup.fail"_s).size() + 1); // the reason is on the second line
    // The old date stays, so a failed backup is tried again at the next opening instead of
    // counting as done for the day.
    QCOMPARE(Settings::group().string(u"lastBackup"_s), u"2025-03-01T08:00:00Z"_s);
    QVERIFY(!store.makeBackup());
    QVERIFY(TaskStore::backups().isEmpty());
}

void tst_Backups::bundleRoundTrip()
{
    BackupBundle b;
    b.tasks = {task(u"a / b"_s)};
    b.cases = {courtCase(u"А40-1/2025"_s)};
    const QByteArray data = b.encode();
    // Spacing and escaped slashes are part of the written form, so they are checked in the bytes;
    // decoding would hide a change in them.
    QVERIFY(data.contains(R"("version" : 2)"));
    QVERIFY(data.contains(R"(А40-1\/2025)"));
    const auto back = BackupBundle::decode(data);
    QVERIFY(back);
    QCOMPARE(back->tasks, b.tasks);
    QCOMPARE(back->cases, b.cases);

    const auto foreign = BackupBundle::decode(foreignBundle);
    QVERIFY(foreign);
    // A higher version number is kept as read and does not stop the decoding, nor does the unknown
    // member "comment".
    QCOMPARE(foreign->version, 7);
    QCOMPARE(numbers(foreign->cases), QStringList{u"А40-123/2025"_s});
    QCOMPARE(foreign->cases.first().hearings.first().room, u"505"_s);
    QCOMPARE(titles(foreign->tasks), QStringList{u"Подать отзыв"_s});
}

void tst_Backups::bundleUsesLentLocalStore()
{
    QVERIFY(CaseStore::write({courtCase(u"from the file"_s)}, u"cases.json"_s));
    putTasks({task(u"t"_s)});
    Settings::group().setValue(u"lastBackup"_s, u"2025-03-10T08:00:00Z"_s);
    TaskStore store(u"tasks.json"_s);
    // With nothing lent, the cases come from "cases.json".
    QCOMPARE(numbers(BackupBundle::decode(store.bundleData())->cases), QStringList{u"from the file"_s});
    // Another file with another case number, so the result tells which source was used.
    QVERIFY(CaseStore::write({courtCase(u"from the store"_s)}, u"other.json"_s));
    CaseStore open(u"other.json"_s);
    Lender lender(open);
    store.setLocalCases(&lender);
    const auto bundle = BackupBundle::decode(store.bundleData());
    QCOMPARE(numbers(bundle->cases), QStringList{u"from the store"_s});
    QCOMPARE(titles(bundle->tasks), QStringList{u"t"_s});
}

void tst_Backups::otherThreadsReadLocalCasesFromFile()
{
    QVERIFY(CaseStore::write({courtCase(u"file"_s)}, u"cases.json"_s));
    QVERIFY(CaseStore::write({courtCase(u"store"_s)}, u"other.json"_s));
    CaseStore open(u"other.json"_s);
    Lender lender(open);
    TaskStore store(u"tasks_p.json"_s);
    store.setLocalCases(&lender);
    QList<CourtCase> seen;
    // The same call is made from a second thread. Joining it before the checks makes both the list
    // and the lender's flag readable here.
    std::thread worker([&] { seen = store.localCases(); });
    worker.join();
    // The open store belongs to the main thread, so elsewhere it must not even be asked for; the
    // file is read instead.
    QVERIFY(!lender.lentElsewhere);
    QCOMPARE(numbers(seen), QStringList{u"file"_s});
    QCOMPARE(numbers(store.localCases()), QStringList{u"store"_s});
}

void tst_Backups::restoreBundle_data()
{
    QTest::addColumn<bool>("hooked");
    QTest::newRow("local store open") << true;
    QTest::newRow("no local store: cases.json") << false;
}

// The same restore with and without an open case store: the file must end up the same, and a lent
// store must also show the new list in memory.
void tst_Backups::restoreBundle()
{
    QFETCH(bool, hooked);
    putTasks({task(u"before"_s)});
    QVERIFY(CaseStore::write({courtCase(u"old case"_s)}, u"cases.json"_s));
    Settings::group().setValue(u"lastBackup"_s, u"2025-03-10T08:00:00Z"_s);
    CaseStore local(u"cases.json"_s);
    Lender lender(local);
    TaskStore store(u"tasks.json"_s);
    if (hooked)
        store.setLocalCases(&lender);
    // Set after opening, so only the restore is counted. Tasks and cases both change, yet
    // listeners are told once.
    int calls = 0;
    store.setOnChange([&] { ++calls; });

    QString error;
    QVERIFY2(store.restore(writeFile(u"chosen.json"_s, foreignBundle), &error), qPrintable(error));
    QCOMPARE(calls, 1);
    QCOMPARE(titles(store.tasks()), QStringList{u"Подать отзыв"_s});
    QCOMPARE(numbers(CaseStore::loadFile(u"cases.json"_s)), QStringList{u"А40-123/2025"_s});
    // Left out for the other row: a store that was not lent is not told of the restore and need
    // not match the file.
    if (hooked)
        QCOMPARE(numbers(local.cases()), QStringList{u"А40-123/2025"_s});
    QTRY_COMPARE(Toasts::shared().message(),
                 L(u"restore.ok"_s) + u'\n' + L(u"restore.counts"_s).arg(u"1"_s, u"1"_s));

    // The safety backup holds the state before the restore.
    QCOMPARE(backupNames().size(), 1);
    const auto safety = BackupBundle::decode(TestHome::bytes(u"Backups/"_s + backupNames().first()));
    QCOMPARE(titles(safety->tasks), QStringList{u"before"_s});
    QCOMPARE(numbers(safety->cases), QStringList{u"old case"_s});
}

void tst_Backups::restoreBareTaskListKeepsCases()
{
    putTasks({task(u"before"_s)});
    QVERIFY(CaseStore::write({courtCase(u"kept"_s)}, u"cases.json"_s));
    Settings::group().setValue(u"lastBackup"_s, u"2025-03-10T08:00:00Z"_s);
    TaskStore store(u"tasks.json"_s);
    // A plain list at the top level has no place for cases, so the restore must take them as not
    // mentioned rather than as empty.
    const QString path = writeFile(u"list.json"_s, RecordCoder::encodeTasks({task(u"x"_s), task(u"y"_s)}));
    QVERIFY(store.restore(path));
    QCOMPARE(titles(store.tasks()), (QStringList{u"x"_s, u"y"_s}));
    QCOMPARE(numbers(CaseStore::loadFile(u"cases.json"_s)), QStringList{u"kept"_s});
    QCOMPARE(store.tasks().first().updated, Clock::now()); // stamped like any change
    QCOMPARE(titles(BackupBundle::decode(TestHome::bytes(u"Backups/"_s + backupNames().first()))->tasks),
             QStringList{u"before"_s});
}

void tst_Backups::restoreIntoProfileStoreRecordsTombstones()
{
    TaskStore profile(u"tasks_p.json"_s);
    profile.setTasks({task(u"a"_s), task(u"b"_s)});
    const QUuid gone = profile.tasks().first().id;
    // Copied before the restore replaces the list it comes from.
    MatrixTask kept = profile.tasks().at(1);
    QVERIFY(profile.restore(writeFile(u"list.json"_s, RecordCoder::encodeTasks({kept}))));
    // Task "a" is missing from the restored list, so the restore counts as its deletion and is
    // recorded as one; "b" stays under the same id and leaves no record.
    QCOMPARE(profile.deleted().keys(), QList<QUuid>{gone});

    putTasks({task(u"a"_s)});
    TaskStore local(u"tasks.json"_s);
    // An empty list is a valid file to restore. The store of "tasks.json" loses its task here
    // without recording a deletion, unlike the profile's store above.
    QVERIFY(local.restore(writeFile(u"list.json"_s, RecordCoder::encodeTasks({}))));
    QVERIFY(local.tasks().isEmpty());
    QVERIFY(local.deleted().isEmpty());
}

void tst_Backups::noRoomForSafetyBackupRestoresNothing()
{
    putTasks({task(u"before"_s)});
    QVERIFY(CaseStore::write({courtCase(u"old case"_s)}, u"cases.json"_s));
    Settings::group().setValue(u"lastBackup"_s, u"2025-03-10T08:00:00Z"_s);
    TaskStore store(u"tasks.json"_s);
    const QByteArray tasksBefore = TestHome::bytes(u"tasks.json"_s);
    const QByteArray casesBefore = TestHome::bytes(u"cases.json"_s);
    // Written before the failure is set up, since it would be cut short too.
    const QString path = writeFile(u"chosen.json"_s, foreignBundle);
    QString error;
    // Starts as true, so the check below shows that restore() sets it to false itself: the chosen
    // file was fine, the disk was not.
    bool badFile = true;
    {
        // Holds only within these braces, so the checks that follow work with normal writing
        // again.
        WriteFailure failure(64); // a short write: part of the backup fits, the rest does not
        QVERIFY(!store.restore(path, &error, &badFile));
    }
    QVERIFY(!badFile);
    const QString reason = WriteFailure::reason(); // the system's words, never an unknown error
    QCOMPARE(error, L(u"restore.noBackup"_s) + u'\n' + reason);
    QTRY_COMPARE(Toasts::shared().message(), error);
    QCOMPARE(titles(store.tasks()), QStringList{u"before"_s});
    QCOMPARE(TestHome::bytes(u"tasks.json"_s), tasksBefore);
    QCOMPARE(TestHome::bytes(u"cases.json"_s), casesBefore);
    // The part that did fit must not stay behind, where it would be listed as a backup.
    QVERIFY(backupNames().isEmpty());
}

void tst_Backups::restoreWhoseSaveFailsSaysSo_data()
{
    QTest::addColumn<int>("taskCount"); // what the chosen bundle holds
    QTest::addColumn<int>("caseCount");
    QTest::addColumn<bool>("hooked"); // the local database's store is open
    // The bundle's lists are long, the state before it short: the safety backup fits, the long file not.
    QTest::newRow("tasks not saved") << 80 << 1 << false;
    QTest::newRow("cases not saved, no store open") << 1 << 80 << false;
    QTest::newRow("cases not saved by the open store") << 1 << 80 << true;
    // Uses the store's own constant, so the row keeps its meaning if that changes. The failure
    // must still be known by the time restore() returns.
    QTest::newRow("long case list not saved by the open store")
        << 1 << CaseStore::backgroundSaveCases << true;
}

void tst_Backups::restoreWhoseSaveFailsSaysSo()
{
    QFETCH(int, taskCount);
    QFETCH(int, caseCount);
    QFETCH(bool, hooked);
    putTasks({task(u"before"_s)});
    QVERIFY(CaseStore::write({courtCase(u"old case"_s)}, u"cases.json"_s));
    Settings::group().setValue(u"lastBackup"_s, u"2025-03-10T08:00:00Z"_s);
    CaseStore local(u"cases.json"_s);
    Lender lender(local);
    TaskStore store(u"tasks.json"_s);
    if (hooked)
        store.setLocalCases(&lender);
    const QByteArray tasksBefore = TestHome::bytes(u"tasks.json"_s);
    const QByteArray casesBefore = TestHome::bytes(u"cases.json"_s);

    BackupBundle chosen;
    for (int i = 0; i < taskCount; ++i)
        chosen.tasks.append(task(u"restored task %1 with a title long enough to fill the file"_s.arg(i)));
    for (int i = 0; i < caseCount; ++i) {
        CourtCase c = courtCase(u"А40-%1/2025"_s.arg(i));
        c.title = u"restored case with a subject long enough to fill the file"_s;
        chosen.cases.append(c);
    }
    const QString path = writeFile(u"chosen.json"_s, chosen.encode());
    // Four times the size of a bundle with one task and one case: enough for the safety backup,
    // too little for a list of 80 or more.
    const qint64 room = 4 * BackupBundle{2, {task(u"before"_s)}, {courtCase(u"old case"_s)}}.encode().size();
    // Guards the test's own premise: if the encoding became much shorter, both lists could fit and
    // no save would fail.
    QVERIFY(RecordCoder::encodeTasks(chosen.tasks).size() > room ||
            RecordCoder::encodeCases(chosen.cases).size() > room);

    QString error;
    {
        WriteFailure failure(room);
        QVERIFY(!store.restore(path, &error));
    }
    // The system's reason, and no word of success.
    QCOMPARE(error, L(u"restore.unsaved"_s) + u'\n' + WriteFailure::reason());
    QTRY_COMPARE(Toasts::shared().message(), error);
    QCOMPARE(backupNames().size(), 1); // the safety backup, which holds the state before
    // Only the file with the long list is compared, since the short list fits and may have been
    // written.
    if (taskCount > 1)
        QCOMPARE(TestHome::bytes(u"tasks.json"_s), tasksBefore);
    if (caseCount > 1)
        QCOMPARE(TestHome::bytes(u"cases.json"_s), casesBefore);
    if (hooked) {
        // The store keeps the restored list as unsaved, and the next save writes it.
        QCOMPARE(local.saveError(), WriteFailure::reason());
        QCOMPARE(local.cases().size(), caseCount);
        // The failure has ended by now, so saving again shows that the restored list was still in
        // memory, complete.
        QVERIFY(local.save());
        QCOMPARE(CaseStore::loadFile(u"cases.json"_s).size(), caseCount);
    }
}

void tst_Backups::badRestoreChangesNothing_data()
{
    QTest::addColumn<QByteArray>("content"); // empty: no such file
    QTest::newRow("no such file") << QByteArray();
    // Renaming the key keeps the JSON valid, so what is refused is the missing list and not the
    // syntax.
    QByteArray noCases = foreignBundle;
    noCases.replace("\"cases\"", "\"kases\"");
    QTest::newRow("bundle without cases") << noCases;
    // The number 7 is accepted in other tests, so only its type can be the reason here.
    QByteArray textVersion = foreignBundle;
    textVersion.replace("\"version\" : 7", "\"version\" : \"7\"");
    QTest::newRow("version is text") << textVersion;
    // The hearing's time gets an offset instead of the final Z. One case that cannot be decoded
    // rejects the bundle as a whole; dropping just that case would lose data unnoticed.
    QByteArray badCase = foreignBundle;
    badCase.replace("2025-04-01T07:30:00Z", "2025-04-01T07:30:00+04:00");
    QTest::newRow("bundle with an undecodable case") << badCase;
    QTest::newRow("list with a bad id") << QByteArray(R"([{"id": "nope"}])");
    QTest::newRow("not JSON") << QByteArray("PK\x03\x04 zip");
    // Valid JSON, but neither a bundle nor a list.
    QTest::newRow("a number") << QByteArray("42");
}

void tst_Backups::badRestoreChangesNothing()
{
    QFETCH(QByteArray, content);
    putTasks({task(u"before"_s)});
    QVERIFY(CaseStore::write({courtCase(u"old case"_s)}, u"cases.json"_s));
    Settings::group().setValue(u"lastBackup"_s, u"2025-03-10T08:00:00Z"_s);
    TaskStore store(u"tasks.json"_s);
    // The bytes are taken after opening and compared after the refusal, so even a rewrite with
    // equal records but another layout would be noticed.
    const QByteArray tasksBefore = TestHome::bytes(u"tasks.json"_s);
    const QByteArray casesBefore = TestHome::bytes(u"cases.json"_s);
    const QString path =
        content.isEmpty() ? TestHome::path(u"missing.json"_s) : writeFile(u"chosen.json"_s, content);
    QString error;
    QVERIFY(!store.restore(path, &error));
    // Whatever the cause, the caller gets a text to show.
    QVERIFY(!error.isEmpty());
    QCOMPARE(titles(store.tasks()), QStringList{u"before"_s});
    QCOMPARE(TestHome::bytes(u"tasks.json"_s), tasksBefore);
    QCOMPARE(TestHome::bytes(u"cases.json"_s), casesBefore);
    QVERIFY(backupNames().isEmpty()); // no safety backup for a file that was never going to be used
}

PELLANOR_TEST_MAIN(tst_Backups)
#include "tst_Backups.moc"
