#include "SecretServiceSession.h"
#include "TestHome.h"
#include "TestMain.h"

#include "BackupBundle.h"
#include "CaseFiles.h"
#include "CaseStore.h"
#include "Clock.h"
#include "CloudConfig.h"
#include "CloudSync.h"
#include "FileWriter.h"
#include "HearingReminders.h"
#include "IsoDate.h"
#include "Lang.h"
#include "Notifier.h"
#include "PauseTimer.h"
#include "Profiles.h"
#include "RecordCoder.h"
#include "Settings.h"
#include "TaskStore.h"
#include "WorkspaceManager.h"

#include <QFile>
#include <QJsonArray>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::Literals::StringLiterals;

namespace {

const char *childVariable = "TST_WORKSPACEMANAGER_CHILD";

CourtCase makeCase(const QString &number, const QUuid &id = QUuid::createUuid())
{
    CourtCase c = CourtCase::blank();
    c.id = id;
    c.number = number;
    c.created = c.updated = *IsoDate::parse(u"2025-01-01T00:00:00Z"_s);
    return c;
}

CourtCase withHearing(CourtCase c, const QDateTime &at)
{
    c.hearings.append(Hearing::create(at));
    return c;
}

void putCases(const QString &file, const QList<CourtCase> &cases)
{
    QVERIFY(TestHome::put(file, RecordCoder::encodeCases(cases)));
}

QStringList numbers(const QList<CourtCase> &cases)
{
    QStringList out;
    for (const CourtCase &c : cases)
        out.append(c.number);
    return out;
}

const SavedProfile own{u"https://own.example:8787"_s, u"a@x.ru"_s};
const SavedProfile other{u"https://other.example"_s, u"b@x.ru"_s};

} // namespace

class tst_WorkspaceManager : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_session.isValid());
        Langs::setCurrent(Lang::en);
    }
    void init()
    {
        TestHome::clear();
        QFile::remove(Settings::app().filePath());
        Settings::app().reload();
    }
    void cleanup() { PauseTimer::setManual(false); }

    void identity()
    {
        QVERIFY(Profiles::write({own}));
        Notifier n;
        WorkspaceManager m(&n);
        const auto local = m.workspace(u"local"_s);
        QCOMPARE(m.workspace(u"local"_s), local);
        QCOMPARE(local->id(), u"local"_s);
        QVERIFY(!local->profile());
        QVERIFY(!local->sync());
        QCOMPARE(&local->tasks(), &TaskStore::shared());

        // Two windows on one profile share its workspace, stores and engine.
        const auto first = m.workspace(own.id());
        const auto second = m.workspace(own.id());
        QCOMPARE(first, second);
        QCOMPARE(first->id(), own.id());
        QCOMPARE(first->profile(), std::optional<SavedProfile>(own));
        QVERIFY(first->sync());
        QVERIFY(&first->tasks() != &TaskStore::shared());
        QCOMPARE(first->store().file(), own.file());
        QCOMPARE(first->tasks().file(), own.taskFile());
        QCOMPARE(Workspace::taskFile(own.file()), own.taskFile());
    }

    void unknownIdsGiveLocal_data()
    {
        QTest::addColumn<QString>("id");
        QTest::newRow("empty") << QString();
        QTest::newRow("no longer saved") << other.id();
        QTest::newRow("garbage") << u"../../etc"_s;
    }
    void unknownIdsGiveLocal()
    {
        QFETCH(QString, id);
        QVERIFY(Profiles::write({own}));
        Notifier n;
        WorkspaceManager m(&n);
        const auto ws = m.workspace(id);
        QCOMPARE(ws->id(), u"local"_s);
        QCOMPARE(ws, m.workspace(u"local"_s));
        QVERIFY(!m.openWorkspace(id));
    }

    // A missing file opens empty and is not made; a damaged one opens empty and stays as it was until the
    // list first changes.
    void caseFileOpening_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QByteArray>("content"); // empty: no file
        QTest::newRow("local, missing") << u"local"_s << QByteArray();
        QTest::newRow("local, invalid JSON") << u"local"_s << QByteArray("[{\"id\": ");
        QTest::newRow("profile, missing") << own.id() << QByteArray();
        QTest::newRow("profile, not a list of cases") << own.id() << QByteArray("{\"cases\": []}");
    }
    void caseFileOpening()
    {
        QFETCH(QString, id);
        QFETCH(QByteArray, content);
        QVERIFY(Profiles::write({own}));
        const QString file = id == u"local" ? u"cases.json"_s : own.file();
        if (!content.isEmpty())
            QVERIFY(TestHome::put(file, content));
        Notifier n;
        WorkspaceManager m(&n);
        const auto ws = m.workspace(id);
        QVERIFY(ws->store().cases().isEmpty());
        QCOMPARE(QFile::exists(TestHome::path(file)), !content.isEmpty());
        QCOMPARE(TestHome::bytes(file), content);

        ws->store().upsert(makeCase(u"N-1"_s));
        const auto written = RecordCoder::decodeCases(TestHome::bytes(file));
        QVERIFY(written);
        QCOMPARE(numbers(*written), QStringList{u"N-1"_s});
    }

    void subtitles()
    {
        const SavedProfile onDefault{CloudConfig::defaultURL(), u"c@x.ru"_s};
        QVERIFY(Profiles::write({own, onDefault}));
        Notifier n;
        WorkspaceManager m(&n);
        QCOMPARE(m.subtitle(u"local"_s), u"This device"_s);
        QCOMPARE(m.subtitle(u"nobody"_s), u"This device"_s);
        QCOMPARE(m.subtitle(own.id()), u"own.example"_s);
        QCOMPARE(m.subtitle(onDefault.id()), u"Pellanor cloud"_s);
    }

    void caseFilesAndIds_data()
    {
        QTest::addColumn<QList<SavedProfile>>("saved");
        QTest::newRow("no profiles") << QList<SavedProfile>{};
        QTest::newRow("two, in saved order") << QList<SavedProfile>{other, own};
    }
    void caseFilesAndIds()
    {
        QFETCH(QList<SavedProfile>, saved);
        QVERIFY(Profiles::write(saved));
        Settings::group().setValue(u"caseFiles"_s, QJsonArray{u"stale.json"_s});
        Notifier n;
        WorkspaceManager m(&n);
        QStringList ids{u"local"_s};
        QStringList files{u"cases.json"_s};
        for (const SavedProfile &p : saved) {
            ids.append(p.id());
            files.append(p.file());
        }
        QCOMPARE(m.profiles(), saved);
        QCOMPARE(m.allIDs(), ids);
        QCOMPARE(Settings::group().value(u"caseFiles"_s), QJsonValue(QJsonArray::fromStringList(files)));
        QCOMPARE(CaseFiles::allFiles(), files);
    }

    void profileWithoutSessionNeedsSignIn()
    {
        QVERIFY(Profiles::write({own}));
        Notifier n;
        WorkspaceManager m(&n);
        const auto ws = m.workspace(own.id());
        QVERIFY(ws->sync());
        QVERIFY(QTest::qWaitFor([&] { return ws->sync()->isIdle(); },
                                TestMain::hangGuardMs)); // the keychain has answered
        QCOMPARE(ws->sync()->status().kind(), CloudSyncStatus::Kind::needsLogin);
        // A change of the sync status is a change of the workspace for whoever shows it.
        QSignalSpy changed(ws.get(), &Workspace::changed);
        ws->sync()->stop();
        QCOMPARE(ws->sync()->status().kind(), CloudSyncStatus::Kind::off);
        QCOMPARE(changed.size(), 1);
    }

    // The manager lends the local database's store to the backups: opened when they first ask, and what a
    // restore puts there is the workspace's list and the file's.
    void lendsLocalStore()
    {
        putCases(u"cases.json"_s, {makeCase(u"L-1"_s)});
        Notifier n;
        WorkspaceManager m(&n);
        TaskStore tasks(u"tasks_p.json"_s);
        tasks.setLocalCases(&m);
        QVERIFY(!m.openWorkspace(u"local"_s));
        QCOMPARE(numbers(tasks.localCases()), QStringList{u"L-1"_s});
        QVERIFY(m.openWorkspace(u"local"_s)); // opened for the backups
        QVERIFY(tasks.restore(TaskStore::Restorable{{}, QList{makeCase(u"R-1"_s), makeCase(u"R-2"_s)}}));
        QCOMPARE(numbers(m.workspace(u"local"_s)->store().cases()), (QStringList{u"R-1"_s, u"R-2"_s}));
        QCOMPARE(numbers(*RecordCoder::decodeCases(TestHome::bytes(u"cases.json"_s))),
                 (QStringList{u"R-1"_s, u"R-2"_s}));
    }

    // Ten quick changes give one pass, after the last of them; opening gives none. The pause before a pass
    // is ended by the test.
    void remindersFollowChanges()
    {
        PauseTimer::setManual(true);
        QVERIFY(Profiles::write({own}));
        Clock::setTimeZone(QTimeZone("Europe/Berlin"));
        Clock::setNow(*IsoDate::parse(u"2025-03-12T11:00:00Z"_s));
        const QDateTime later = *IsoDate::parse(u"2025-03-20T09:00:00Z"_s);
        putCases(own.file(), {withHearing(makeCase(u"A-1"_s), later)});
        Notifier n;
        WorkspaceManager m(&n);
        QSignalSpy passes(&m, &WorkspaceManager::notificationsScheduled);
        const auto local = m.workspace(u"local"_s);
        QTRY_VERIFY_WITH_TIMEOUT(local->store().isReady(), TestMain::hangGuardMs);
        QCOMPARE(PauseTimer::pending(), 0);

        for (int i = 0; i < 10; ++i)
            local->store().upsert(withHearing(makeCase(u"L-%1"_s.arg(i)), later.addDays(i)));
        QCOMPARE(PauseTimer::pending(), 1);
        QCOMPARE(PauseTimer::fireAll(), 1);
        QTRY_COMPARE_WITH_TIMEOUT(passes.size(), 1, TestMain::hangGuardMs);
        QCOMPARE(PauseTimer::pending(), 0);
        // The pass covered the local cases and the profile that was never opened.
        QCOMPARE(n.pending().size(), 22);
        const Hearing profileHearing = CaseStore::loadFile(own.file()).at(0).hearings.at(0);
        QVERIFY(n.pending().contains(
            ReminderRequest{HearingReminders::identifier(profileHearing.id, HearingReminders::Kind::eve),
                            u"Hearing tomorrow · 20 Mar, 10:00"_s, u"A-1"_s,
                            HearingReminders::eveTime(profileHearing, Clock::timeZone())}));

        // A deleted case loses its reminders at the next pass.
        local->store().setCases({});
        QCOMPARE(PauseTimer::fireAll(), 1);
        QTRY_COMPARE_WITH_TIMEOUT(passes.size(), 2, TestMain::hangGuardMs);
        QCOMPARE(n.pending().size(), 2);
        Clock::setNow(std::nullopt);
        Clock::setTimeZone(std::nullopt);
    }

    // A pass reads and builds on a worker: the main thread gets the finished reminders through its event
    // loop. Of a profile that is not open only the cases that may still remind are kept, and the latest of
    // two passes decides.
    void passRunsOnAWorker()
    {
        QVERIFY(Profiles::write({own, other}));
        Clock::setTimeZone(QTimeZone("Europe/Moscow"));
        Clock::setNow(*IsoDate::parse(u"2025-03-12T11:00:00Z"_s));
        const QDateTime later = *IsoDate::parse(u"2025-03-20T09:00:00Z"_s);
        const QDateTime past = *IsoDate::parse(u"2025-02-20T09:00:00Z"_s);
        CourtCase archived = withHearing(makeCase(u"A-archived"_s), later);
        archived.archived = true;
        putCases(own.file(), {withHearing(makeCase(u"A-1"_s), later),
                              withHearing(makeCase(u"A-past"_s), past), archived, makeCase(u"A-none"_s)});
        const QUuid shared = QUuid::createUuid();
        // The profile's copy of a case comes after the local one: its coming hearing brings no reminder.
        putCases(other.file(), {withHearing(makeCase(u"B-shared"_s, shared), later)});
        putCases(u"cases.json"_s, {makeCase(u"L-shared"_s, shared)});
        Notifier n;
        WorkspaceManager m(&n);
        QSignalSpy passes(&m, &WorkspaceManager::notificationsScheduled);

        m.runNotificationPass();
        QCOMPARE(passes.size(), 0);
        QVERIFY(n.pending().isEmpty());
        QVERIFY(passes.wait(TestMain::hangGuardMs));
        QCOMPARE(n.pending().size(), 2);
        QCOMPARE(n.pending().at(0).body, u"A-1"_s);
        QCOMPARE(m.reminderCases().keptCases(), 1); // A-1, stripped; B-shared is the local case's

        // Two passes in a row, the profile's file changed between them: the second one's reminders stay.
        m.runNotificationPass();
        putCases(own.file(), {withHearing(makeCase(u"A-2"_s), later.addDays(1))});
        m.runNotificationPass();
        QTRY_COMPARE_WITH_TIMEOUT(passes.size(), 2, TestMain::hangGuardMs);
        QCOMPARE(n.pending().size(), 2);
        QCOMPARE(n.pending().at(0).body, u"A-2"_s);

        // An opened workspace's list counts from now on, and its file is no longer kept.
        m.workspace(own.id())->store().setCases({});
        m.runNotificationPass();
        QTRY_COMPARE_WITH_TIMEOUT(passes.size(), 3, TestMain::hangGuardMs);
        QVERIFY(n.pending().isEmpty());
        QCOMPARE(m.reminderCases().keptCases(), 0);
        Clock::setNow(std::nullopt);
        Clock::setTimeZone(std::nullopt);
    }

    // Of a big file that is not open only the nearest hearings are kept; once most of them have passed the
    // file is read again, and the reminders still go to the nearest hearings.
    void keepsTheNearestHearings()
    {
        QVERIFY(Profiles::write({own}));
        Clock::setTimeZone(QTimeZone("Europe/Moscow"));
        const QDateTime start = *IsoDate::parse(u"2025-03-01T09:00:00Z"_s);
        Clock::setNow(start);
        QList<CourtCase> cases;
        for (int day = 300; day >= 1; --day) // the farthest first in the file
            cases.append(withHearing(makeCase(u"A-%1"_s.arg(day)), start.addDays(day)));
        putCases(own.file(), cases);
        Notifier n;
        WorkspaceManager m(&n);
        QSignalSpy passes(&m, &WorkspaceManager::notificationsScheduled);
        const auto pass = [&](const QString &nearest) {
            const qsizetype before = passes.size();
            m.runNotificationPass();
            QTRY_COMPARE_WITH_TIMEOUT(passes.size(), before + 1, TestMain::hangGuardMs);
            QCOMPARE(n.pending().size(), HearingReminders::maxPerPass);
            QCOMPARE(n.pending().at(0).body, nearest);
        };
        pass(u"A-1"_s);
        QCOMPARE(m.reminderCases().reads(), 1);
        QCOMPARE(m.reminderCases().keptHearingCount(), 2 + ReminderCases::keptHearings);
        Clock::setNow(start.addDays(100));
        pass(u"A-101"_s);
        QCOMPARE(m.reminderCases().reads(), 1);
        Clock::setNow(start.addDays(180));
        pass(u"A-181"_s);
        QCOMPARE(m.reminderCases().reads(), 2);
        Clock::setNow(std::nullopt);
        Clock::setTimeZone(std::nullopt);
    }

    // After a move from Moscow to Yerevan the watch starts a pass, and the evening reminders follow the new
    // wall clock; a hearing without a time of day keeps its day.
    void remindersFollowTheZone()
    {
        Clock::setTimeZone(QTimeZone("Europe/Moscow"));
        Clock::setNow(*IsoDate::parse(u"2025-03-12T11:00:00Z"_s));
        CourtCase c = withHearing(makeCase(u"L-1"_s), *IsoDate::parse(u"2025-03-20T07:00:00Z"_s));
        c.hearings.append(Hearing::create(*IsoDate::parse(u"2025-03-21T21:00:00Z"_s), false)); // 22 March
        putCases(u"cases.json"_s, {c});
        Notifier n;
        WorkspaceManager m(&n);
        QSignalSpy passes(&m, &WorkspaceManager::notificationsScheduled);
        m.runNotificationPass();
        QVERIFY(passes.wait(TestMain::hangGuardMs));
        const auto fireTimes = [&] {
            QStringList out;
            for (const ReminderRequest &r : n.pending())
                out.append(QString::fromLatin1(IsoDate::format(r.fireAt)));
            return out;
        };
        QCOMPARE(fireTimes(), (QStringList{u"2025-03-19T15:00:00Z"_s, u"2025-03-20T05:00:00Z"_s,
                                           u"2025-03-21T15:00:00Z"_s, u"2025-03-22T06:00:00Z"_s}));

        Clock::setTimeZone(QTimeZone("Asia/Yerevan"));
        m.timeZoneWatch().check();
        QVERIFY(passes.wait(TestMain::hangGuardMs));
        QCOMPARE(fireTimes(), (QStringList{u"2025-03-19T14:00:00Z"_s, u"2025-03-20T05:00:00Z"_s,
                                           u"2025-03-21T14:00:00Z"_s, u"2025-03-22T05:00:00Z"_s}));
        QCOMPARE(n.pending().at(1).title, u"Hearing soon · 20 Mar, 11:00"_s);
        Clock::setNow(std::nullopt);
        Clock::setTimeZone(std::nullopt);
    }

    // The default task store and the manager are both made on first use, in whichever order; the store's
    // first backup asking for the local cases must find one local workspace, neither crash nor hang.
    void startUpOrder_data()
    {
        QTest::addColumn<QString>("order");
        QTest::newRow("task store first") << u"tasks-first"_s;
        QTest::newRow("manager first") << u"manager-first"_s;
        QTest::newRow("manager, then task store, then workspace") << u"manager-tasks-workspace"_s;
    }
    void startUpOrder()
    {
        QFETCH(QString, order);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QString::fromLatin1(childVariable), order);
        QProcess child;
        child.setProcessEnvironment(env);
        child.start(QCoreApplication::applicationFilePath(), {});
        QVERIFY2(child.waitForFinished(TestMain::hangGuardMs), "start-up hung");
        QVERIFY2(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0,
                 child.readAllStandardError().constData());
    }

private:
    SecretServiceSession m_session{SecretServiceSession::Keyring::unlocked};
};

// One start-up in a fresh process: a local case file and no backup yet, so the default task store's first
// use makes a backup, from the event loop and on a worker, of the local workspace's cases.
static int startUpChild(const QString &order)
{
    TestHome home;
    const auto fail = [](const char *why) {
        fprintf(stderr, "%s\n", why);
        return 1;
    };
    if (!TestHome::put(u"cases.json"_s, RecordCoder::encodeCases({makeCase(u"L-1"_s)})))
        return fail("no case file");
    std::shared_ptr<Workspace> ws;
    if (order == u"tasks-first") {
        TaskStore::shared();
        ws = WorkspaceManager::shared().workspace(u"local"_s);
    } else if (order == u"manager-first") {
        ws = WorkspaceManager::shared().workspace(u"local"_s);
    } else {
        WorkspaceManager::shared();
        TaskStore::shared();
        ws = WorkspaceManager::shared().workspace(u"local"_s);
    }
    if (WorkspaceManager::shared().workspace(u"local"_s) != ws)
        return fail("two local workspaces");
    if (&ws->tasks() != &TaskStore::shared())
        return fail("the local workspace has a task store of its own");
    if (numbers(ws->store().cases()) != QStringList{u"L-1"_s})
        return fail("the local cases are missing");
    const bool made = QTest::qWaitFor(
        [] {
            FileWriter::flushAll();
            return !TaskStore::backups().isEmpty();
        },
        TestMain::hangGuardMs);
    const QStringList backups = TaskStore::backups();
    if (!made || backups.size() != 1)
        return fail("no backup");
    QFile f(backups.first());
    if (!f.open(QIODevice::ReadOnly))
        return fail("backup unreadable");
    const auto bundle = BackupBundle::decode(f.readAll());
    if (!bundle || numbers(bundle->cases) != QStringList{u"L-1"_s})
        return fail("the backup lacks the local cases");
    // A restore puts its cases into the same store.
    if (!TaskStore::shared().restore(
            TaskStore::Restorable{TaskStore::shared().tasks(), QList{makeCase(u"R-1"_s)}}))
        return fail("the restore could not save");
    if (numbers(WorkspaceManager::shared().workspace(u"local"_s)->store().cases()) != QStringList{u"R-1"_s})
        return fail("the restore missed the local workspace");
    return 0;
}

std::optional<int> startUpChildMode(int, char **)
{
    if (const QString order = qEnvironmentVariable(childVariable); !order.isEmpty())
        return startUpChild(order);
    return std::nullopt;
}

PELLANOR_TEST_MAIN(tst_WorkspaceManager, .setUp = startUpChildMode)

#include "tst_WorkspaceManager.moc"
