// Two computers of one account, each offline on its own, against the real TLS test server: whichever syncs
// first, and with one clock an hour fast, every edit of both survives on all three copies or is kept in a
// conflict copy the user is told about.
#include "Computer.h"
#include "SecretServiceSession.h"
#include "TestMain.h"
#include "TestServer.h"

#include "AppPaths.h"
#include "BackupBundle.h"
#include "CaseMerge.h"
#include "Clock.h"
#include "IsoDate.h"
#include "L10n.h"
#include "RecordCoder.h"
#include "Toasts.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>

using namespace Qt::Literals::StringLiterals;

namespace {

const QString email = u"anna@example.org"_s;

QStringList conflictCopies()
{
    return QDir(TaskStore::backupDir()).entryList({u"conflict_*.conflict"_s}, QDir::Files, QDir::Name);
}

enum class Fast
{
    none,
    a,
    b
};

using Kind = CloudSync::Status::Kind;

} // namespace

class tst_CloudSyncTwoComputers : public QObject
{
    Q_OBJECT

    // First: HOME and XDG_* point into a folder of its own before anything reads them.
    SecretServiceSession m_session{SecretServiceSession::Keyring::unlocked};
    TestServer m_h;
    QDateTime m_start;
    Fast m_fast = Fast::none;
    QStringList m_toasts;

    SavedProfile profile(int n) const { return SavedProfile{m_h.url(n), email}; }

    // Computer A (0) or B (1), signed in and through its first sync, on its own clock from the start.
    std::unique_ptr<Computer> onOwnClock(int n)
    {
        at(0, n == 0 ? Fast::a : Fast::b);
        auto c = Computer::signedIn(m_h, email, n);
        return c && waitIdle(*c) ? std::move(c) : nullptr;
    }

    // The test's own time line, in minutes: the server's clock shows it, and so does the one clock of the
    // process while `who` acts, an hour ahead when `who` is the fast computer.
    void at(int minute, Fast who)
    {
        const QDateTime shown = m_start.addSecs(minute * 60);
        m_h.control("POST", QString(), {{u"clockOffset"_s, QDateTime::currentDateTimeUtc().secsTo(shown)}});
        Clock::setNow(who == m_fast && who != Fast::none ? shown.addSecs(3600) : shown);
    }

    // A pass, and whatever it asked for after it, has ended.
    static bool waitIdle(Computer &c)
    {
        return QTest::qWaitFor([&] { return c.sync->isIdle(); }, TestMain::hangGuardMs);
    }

    static bool syncAndSettle(Computer &c)
    {
        c.syncNow();
        return waitIdle(c);
    }

    // Takes a computer off line (its edits queue) or back on line (a sync at once).
    static bool online(Computer &c, bool on)
    {
        if (!on) {
            c.sync->stop();
            return true;
        }
        c.sync->start();
        return waitIdle(c);
    }

    // Both computers bring their offline edits in, in the given order, and sync once more each.
    bool comeOnline(Computer &a, Computer &b, bool aFirst, int minute)
    {
        Computer &first = aFirst ? a : b;
        Computer &second = aFirst ? b : a;
        at(minute, aFirst ? Fast::a : Fast::b);
        if (!online(first, true))
            return false;
        at(minute + 1, aFirst ? Fast::b : Fast::a);
        if (!online(second, true))
            return false;
        at(minute + 2, aFirst ? Fast::a : Fast::b);
        if (!syncAndSettle(first))
            return false;
        at(minute + 3, aFirst ? Fast::b : Fast::a);
        return syncAndSettle(second);
    }

    // One case both computers hold, as the server has it.
    std::optional<CourtCase> shared(Computer &a, Computer &b)
    {
        at(0, Fast::a);
        CourtCase c = CourtCase::blank();
        c.number = u"А40-77/2026"_s;
        c.title = u"base title"_s;
        c.notes = u"base notes"_s;
        c.created = IsoDate::floorToSecond(Clock::now());
        a.store->upsert(c);
        if (!syncAndSettle(a))
            return std::nullopt;
        at(0, Fast::b);
        if (!syncAndSettle(b) || !b.find(c.id) || !a.sync->queue().isEmpty())
            return std::nullopt;
        return *a.find(c.id);
    }

    // The server's copy of a case, if it has one.
    std::optional<CourtCase> onServer(const QUuid &id)
    {
        const QList<CourtCase> cases = m_h.serverCases(email);
        const CourtCase *c = CaseMerge::find(cases, id);
        return c ? std::optional<CourtCase>(*c) : std::nullopt;
    }

    // A's, B's and the server's copy of a case; empty when any of them lacks it.
    QList<CourtCase> copies(const Computer &a, const Computer &b, const QUuid &id)
    {
        const CourtCase *onA = a.find(id);
        const CourtCase *onB = b.find(id);
        const std::optional<CourtCase> server = onServer(id);
        if (!onA || !onB || !server)
            return {};
        return {*onA, *onB, *server};
    }

    static void addOrderAndClockRows()
    {
        QTest::addColumn<bool>("aFirst");
        QTest::addColumn<int>("fast");
        for (const bool aFirst : {true, false})
            for (const Fast fast : {Fast::none, Fast::a, Fast::b}) {
                const char *clock = fast == Fast::none ? "same clocks"
                                    : fast == Fast::a  ? "A fast"
                                                       : "B fast";
                QTest::addRow("%s syncs first, %s", aFirst ? "A" : "B", clock) << aFirst << int(fast);
            }
    }

private Q_SLOTS:
    void initTestCase()
    {
        QString why;
        QVERIFY2(m_session.isValid(), "no session bus with a Secret Service");
        QVERIFY2(m_h.start(&why), qPrintable(why));
        QObject::connect(&Toasts::shared(), &Toasts::changed, this, [this] {
            if (!Toasts::shared().message().isEmpty())
                m_toasts.append(Toasts::shared().message());
        });
    }

    void init()
    {
        m_h.clean();
        // A notice equal to the one still showing is not shown again: each row starts with none showing.
        Toasts::shared().expire(Toasts::shared().message());
        m_toasts.clear();
        m_start = IsoDate::floorToSecond(QDateTime::currentDateTimeUtc());
        m_fast = Fast::none;
    }

    void cleanup()
    {
        Clock::setNow(std::nullopt);
        m_h.clearRules();
        m_h.control("POST", QString(), {{u"clockOffset"_s, 0}, {u"maxBody"_s, 64 * 1024 * 1024}});
    }

    void editsOfDifferentFieldsBothSurvive_data() { addOrderAndClockRows(); }

    void editsOfDifferentFieldsBothSurvive()
    {
        QFETCH(bool, aFirst);
        QFETCH(int, fast);
        m_fast = Fast(fast);
        auto a = onOwnClock(0);
        auto b = onOwnClock(1);
        QVERIFY(a && b);
        const auto c = shared(*a, *b);
        QVERIFY(c);

        QVERIFY(online(*a, false) && online(*b, false));
        at(1, Fast::a);
        CourtCase onA = *a->find(c->id);
        onA.title = u"title from A"_s;
        a->store->upsert(onA);
        at(2, Fast::b);
        CourtCase onB = *b->find(c->id);
        onB.notes = u"notes from B"_s;
        onB.hearings.append(Hearing::create(m_start.addDays(30)));
        b->store->upsert(onB);

        QVERIFY(comeOnline(*a, *b, aFirst, 3));
        const QList<CourtCase> all = copies(*a, *b, c->id);
        QCOMPARE(all.size(), 3);
        for (const CourtCase &copy : all) {
            QCOMPARE(copy.title, u"title from A"_s);
            QCOMPARE(copy.notes, u"notes from B"_s);
            QCOMPARE(copy.hearings, onB.hearings);
        }
        QVERIFY(a->sync->queue().isEmpty() && b->sync->queue().isEmpty());
        QVERIFY(conflictCopies().isEmpty());
    }

    void sameFieldLaterEditWins_data() { addOrderAndClockRows(); }

    // Both change the title: the edit made later wins, whatever the clocks say, and the other is kept aside.
    void sameFieldLaterEditWins()
    {
        QFETCH(bool, aFirst);
        QFETCH(int, fast);
        m_fast = Fast(fast);
        auto a = onOwnClock(0);
        auto b = onOwnClock(1);
        QVERIFY(a && b);
        const auto c = shared(*a, *b);
        QVERIFY(c);

        QVERIFY(online(*a, false) && online(*b, false));
        at(1, Fast::b);
        CourtCase onB = *b->find(c->id);
        onB.title = u"earlier, from B"_s;
        onB.judge = u"judge from B"_s;
        b->store->upsert(onB);
        at(2, Fast::a);
        CourtCase onA = *a->find(c->id);
        onA.title = u"later, from A"_s;
        a->store->upsert(onA);

        QVERIFY(comeOnline(*a, *b, aFirst, 3));
        const QList<CourtCase> all = copies(*a, *b, c->id);
        QCOMPARE(all.size(), 3);
        for (const CourtCase &copy : all) {
            QCOMPARE(copy.title, u"later, from A"_s);
            QCOMPARE(copy.judge, u"judge from B"_s);
        }
        const QStringList copies = conflictCopies();
        QCOMPARE(copies.size(), 1);
        QFile file(TaskStore::backupDir() + u'/' + copies.first());
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(RecordCoder::decodeCase(file.readAll()).value_or(CourtCase()).title, u"earlier, from B"_s);
        QVERIFY(m_toasts.join(u'|').contains(L(u"cloud.err.conflict"_s)));
    }

    void deletionKeepsALaterEdit_data() { addOrderAndClockRows(); }

    // A deletes the case, B later adds a hearing: the case stays, with B's hearing, and the user is told.
    void deletionKeepsALaterEdit()
    {
        QFETCH(bool, aFirst);
        QFETCH(int, fast);
        m_fast = Fast(fast);
        auto a = onOwnClock(0);
        auto b = onOwnClock(1);
        QVERIFY(a && b);
        const auto c = shared(*a, *b);
        QVERIFY(c);

        QVERIFY(online(*a, false) && online(*b, false));
        at(1, Fast::a);
        a->store->remove(c->id);
        at(2, Fast::b);
        CourtCase onB = *b->find(c->id);
        onB.hearings.append(Hearing::create(m_start.addDays(20)));
        b->store->upsert(onB);

        QVERIFY(comeOnline(*a, *b, aFirst, 3));
        const QList<CourtCase> all = copies(*a, *b, c->id);
        QCOMPARE(all.size(), 3);
        for (const CourtCase &copy : all) {
            QCOMPARE(copy.hearings, onB.hearings);
        }
        QVERIFY(a->sync->queue().isEmpty() && b->sync->queue().isEmpty());
        // A is told its deletion was undone in either order; B, whose edit brought the case back, too when
        // its pass found the case gone.
        const QString told = m_toasts.join(u'|');
        QVERIFY2(told.contains(L(u"cloud.deleteKept"_s)), qPrintable(told));
        if (aFirst)
            QVERIFY2(told.contains(L(u"cloud.editKept"_s)), qPrintable(told));
    }

    // A restarts after its deletion reached the server and before B's later edit brings the case back: A's
    // user is told all the same, and A forgets the deletion once told.
    void deletionNoticeSurvivesARestart()
    {
        auto a = onOwnClock(0);
        auto b = onOwnClock(1);
        QVERIFY(a && b);
        const auto c = shared(*a, *b);
        QVERIFY(c);

        QVERIFY(online(*b, false));
        at(1, Fast::a);
        a->store->remove(c->id);
        QVERIFY(syncAndSettle(*a) && a->sync->queue().isEmpty() && !onServer(c->id));
        a.reset();

        at(2, Fast::b);
        CourtCase onB = *b->find(c->id);
        onB.hearings.append(Hearing::create(m_start.addDays(20)));
        b->store->upsert(onB);
        QVERIFY(online(*b, true));
        QVERIFY(onServer(c->id));

        at(3, Fast::a);
        a = std::make_unique<Computer>(profile(0));
        QVERIFY(online(*a, true));
        QVERIFY(a->find(c->id));
        QCOMPARE(a->find(c->id)->hearings, onB.hearings);
        QVERIFY2(m_toasts.join(u'|').contains(L(u"cloud.deleteKept"_s)), qPrintable(m_toasts.join(u'|')));
        QVERIFY(a->sync->queue().sentDeletions().isEmpty());
        QVERIFY(CaseQueue(profile(0).id()).sentDeletions().isEmpty());
    }

    void taskEditsBothSurvive_data() { addOrderAndClockRows(); }

    // A completes one task, deletes another and renames a third; B later edits all three tasks' notes and
    // renames the third too. The completion stays, the deleted task comes back with B's later edit, and the
    // later name wins with A's kept in a conflict copy the user is told about.
    void taskEditsBothSurvive()
    {
        QFETCH(bool, aFirst);
        QFETCH(int, fast);
        m_fast = Fast(fast);
        auto a = onOwnClock(0);
        auto b = onOwnClock(1);
        QVERIFY(a && b);
        at(0, Fast::a);
        const MatrixTask done = MatrixTask::create(u"send the appeal"_s, Quadrant::doNow);
        const MatrixTask gone = MatrixTask::create(u"call the registry"_s, Quadrant::plan);
        const MatrixTask both = MatrixTask::create(u"draft the claim"_s, Quadrant::plan);
        a->tasks->add(done);
        a->tasks->add(gone);
        a->tasks->add(both);
        QVERIFY(syncAndSettle(*a));
        at(0, Fast::b);
        QVERIFY(syncAndSettle(*b));
        QCOMPARE(b->tasks->tasks().size(), 3);

        QVERIFY(online(*a, false) && online(*b, false));
        at(1, Fast::a);
        a->tasks->toggle(done.id);
        a->tasks->remove(gone.id);
        QList<MatrixTask> onA = a->tasks->tasks();
        for (MatrixTask &t : onA)
            if (t.id == both.id)
                t.title = u"earlier name, from A"_s;
        a->tasks->setTasks(onA);
        at(2, Fast::b);
        QList<MatrixTask> edited = b->tasks->tasks();
        for (MatrixTask &t : edited) {
            t.notes = u"notes from B"_s;
            if (t.id == both.id)
                t.title = u"later name, from B"_s;
        }
        b->tasks->setTasks(edited);

        QVERIFY(comeOnline(*a, *b, aFirst, 3));
        QList<QList<MatrixTask>> copies{a->tasks->tasks(), b->tasks->tasks()};
        QJsonDocument serverTasks(m_h.account(email).value(u"tasks"_s).toArray());
        copies.append(RecordCoder::decodeTasks(serverTasks.toJson()).value_or(QList<MatrixTask>()));
        for (const QList<MatrixTask> &copy : copies) {
            QCOMPARE(copy.size(), 3);
            for (const MatrixTask &t : copy) {
                QCOMPARE(t.notes, u"notes from B"_s);
                QCOMPARE(t.done, t.id == done.id);
                if (t.id == both.id)
                    QCOMPARE(t.title, u"later name, from B"_s);
            }
        }
        const QStringList kept = conflictCopies();
        QCOMPARE(kept.size(), 1);
        QFile file(TaskStore::backupDir() + u'/' + kept.first());
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QList<MatrixTask> lost = RecordCoder::decodeTasks(file.readAll()).value_or(QList<MatrixTask>());
        QCOMPARE(lost.size(), 1);
        QCOMPARE(lost.first().title, u"earlier name, from A"_s);
        QVERIFY(m_toasts.join(u'|').contains(L(u"cloud.err.conflict"_s)));
    }

    // A deletion made after the other computer's edit goes through.
    void laterDeletionWins()
    {
        auto a = onOwnClock(0);
        auto b = onOwnClock(1);
        QVERIFY(a && b);
        const auto c = shared(*a, *b);
        QVERIFY(c);
        QVERIFY(online(*a, false));
        at(1, Fast::b);
        CourtCase onB = *b->find(c->id);
        onB.notes = u"earlier edit"_s;
        b->store->upsert(onB);
        QVERIFY(syncAndSettle(*b) && b->sync->queue().isEmpty());
        at(2, Fast::a);
        a->store->remove(c->id);
        QVERIFY(online(*a, true) && syncAndSettle(*b));
        QVERIFY(!a->find(c->id) && !b->find(c->id) && !onServer(c->id));
    }

    // The other computer's upload lands while this one's is held on its way: the server's refusal brings
    // both edits together instead of dropping either.
    void uploadRacingAnotherComputer()
    {
        auto a = onOwnClock(0);
        auto b = onOwnClock(1);
        QVERIFY(a && b);
        const auto c = shared(*a, *b);
        QVERIFY(c);

        // Only A's requests: B's address writes its paths with one more "/".
        m_h.rule(
            {{u"method"_s, u"PUT"_s}, {u"path"_s, u"api/cases/"_s}, {u"hold"_s, u"A"_s}, {u"times"_s, 1}});
        at(1, Fast::a);
        CourtCase onA = *a->find(c->id);
        onA.title = u"title from A"_s;
        a->store->upsert(onA);
        QVERIFY(m_h.control("POST", u"/hold/wait"_s, {{u"hold"_s, u"A"_s}}).value(u"ok"_s).toBool());

        at(2, Fast::b);
        CourtCase onB = *b->find(c->id);
        onB.notes = u"notes from B"_s;
        b->store->upsert(onB);
        QVERIFY(syncAndSettle(*b) && b->sync->queue().isEmpty());

        at(3, Fast::a);
        m_h.control("POST", u"/hold/release"_s, {{u"hold"_s, u"A"_s}});
        QVERIFY(waitIdle(*a));
        QVERIFY(syncAndSettle(*a) && a->sync->queue().isEmpty());
        at(4, Fast::b);
        QVERIFY(syncAndSettle(*b));
        const QList<CourtCase> all = copies(*a, *b, c->id);
        QCOMPARE(all.size(), 3);
        for (const CourtCase &copy : all) {
            QCOMPARE(copy.title, u"title from A"_s);
            QCOMPARE(copy.notes, u"notes from B"_s);
        }
        QVERIFY(conflictCopies().isEmpty());
    }

    void secondEditDuringTheUploadIsNoConflict_data()
    {
        QTest::addColumn<int>("secondAt");
        QTest::newRow("a minute later") << 2;
        QTest::newRow("the same second") << 1;
    }

    // A second edit made while the first is on its way starts from the first, not from what the server had
    // before: it goes up after it with no conflict copy, also when both carry the same second.
    void secondEditDuringTheUploadIsNoConflict()
    {
        QFETCH(int, secondAt);
        auto a = onOwnClock(0);
        auto b = onOwnClock(1);
        QVERIFY(a && b);
        const auto c = shared(*a, *b);
        QVERIFY(c);

        m_h.rule(
            {{u"method"_s, u"PUT"_s}, {u"path"_s, u"api/cases/"_s}, {u"hold"_s, u"A"_s}, {u"times"_s, 1}});
        at(1, Fast::a);
        CourtCase onA = *a->find(c->id);
        onA.notes = u"first"_s;
        a->store->upsert(onA);
        QVERIFY(m_h.control("POST", u"/hold/wait"_s, {{u"hold"_s, u"A"_s}}).value(u"ok"_s).toBool());
        at(secondAt, Fast::a);
        onA.notes = u"second"_s;
        a->store->upsert(onA);
        m_h.control("POST", u"/hold/release"_s, {{u"hold"_s, u"A"_s}});
        QVERIFY(waitIdle(*a));
        QVERIFY(syncAndSettle(*a) && a->sync->queue().isEmpty());
        at(3, Fast::b);
        QVERIFY(syncAndSettle(*b));

        const QList<CourtCase> all = copies(*a, *b, c->id);
        QCOMPARE(all.size(), 3);
        for (const CourtCase &copy : all)
            QCOMPARE(copy.notes, u"second"_s);
        QVERIFY(conflictCopies().isEmpty());
        QVERIFY(!m_toasts.join(u'|').contains(L(u"cloud.err.conflict"_s)));
    }

    // An answer that takes away most of a profile's cases is applied only after they are kept in a backup;
    // the profile also gets the daily backup the local database gets.
    void massRemovalIsBackedUpFirst()
    {
        auto a = onOwnClock(0);
        auto b = onOwnClock(1);
        QVERIFY(a && b);
        at(0, Fast::a);
        QList<CourtCase> four;
        for (int i = 1; i <= 4; ++i) {
            CourtCase c = CourtCase::blank();
            c.number = u"А40-%1/2026"_s.arg(i);
            four.append(c);
        }
        a->store->setCases(four);
        QVERIFY(syncAndSettle(*a));
        const QString mine = u"backup_*_"_s + QFileInfo(a->store->file()).completeBaseName() + u".json"_s;
        const auto backups = [&] {
            return QDir(TaskStore::backupDir()).entryList({mine}, QDir::Files, QDir::Name);
        };
        QCOMPARE(backups().size(), 1); // the daily one
        at(0, Fast::b);
        QVERIFY(syncAndSettle(*b));
        at(1, Fast::b);
        b->store->setCases({b->store->cases().constLast()});
        QVERIFY(syncAndSettle(*b));

        at(2, Fast::a);
        QVERIFY(syncAndSettle(*a));
        QCOMPARE(a->store->cases().size(), 1);
        QCOMPARE(backups().size(), 2);
        QFile kept(TaskStore::backupDir() + u'/' + backups().constLast());
        QVERIFY(kept.open(QIODevice::ReadOnly));
        const auto bundle = BackupBundle::decode(kept.readAll());
        QVERIFY(bundle);
        QCOMPARE(bundle->cases.size(), 4);
    }

    // A proxy's page answered with 200 stored nothing: the edit stays queued until the server has it.
    void onlyTheServersAnswerCountsAsStored()
    {
        auto a = onOwnClock(0);
        QVERIFY(a);
        m_h.rule({{u"method"_s, u"PUT"_s}, {u"path"_s, u"api/cases/"_s}, {u"nonJson"_s, true}});
        CourtCase c = CourtCase::blank();
        c.number = u"А40-5/2026"_s;
        a->store->upsert(c);
        QVERIFY(syncAndSettle(*a));
        QVERIFY(a->sync->queue().pendingPut().contains(c.id));
        QCOMPARE(a->sync->status().kind(), Kind::offline);
        QCOMPARE(a->sync->status().message(), L(u"cloud.err.answer"_s));
        QVERIFY(!onServer(c.id));

        m_h.clearRules();
        QVERIFY(syncAndSettle(*a));
        QVERIFY(a->sync->queue().isEmpty());
        QVERIFY(onServer(c.id));
    }

    // A file the server refuses as it is does not hold its case back, is named to the user, stays owed (the
    // status says so, not "synced") and is not sent again by the next passes.
    void refusedFileIsSkipped()
    {
        auto a = onOwnClock(0);
        QVERIFY(a);
        m_h.control("POST", QString(), {{u"maxBody"_s, 4096}});
        QFile big(AppPaths::acts() + u"/big-act.pdf"_s);
        QVERIFY(big.open(QIODevice::WriteOnly));
        big.write(QByteArray(20000, 'x'));
        big.close();
        CourtCase c = CourtCase::blank();
        c.number = u"А40-6/2026"_s;
        CaseAttachment act;
        act.id = QUuid::createUuid();
        act.name = u"Decision of 1 March"_s;
        act.file = u"big-act.pdf"_s;
        act.added = IsoDate::floorToSecond(Clock::now());
        c.attachments.append(act);
        m_h.clearRequests();
        a->store->upsert(c);
        QVERIFY(syncAndSettle(*a));
        QVERIFY2(a->sync->queue().isEmpty(), qPrintable(a->sync->status().message()));
        QCOMPARE(a->sync->status().kind(), Kind::filesOwed);
        QCOMPARE(a->sync->status().count(), 1);
        QVERIFY(a->sync->status().message().contains(u"Decision of 1 March"_s));
        QVERIFY(onServer(c.id));
        QVERIFY(m_toasts.join(u'|').contains(u"Decision of 1 March"_s));

        QVERIFY(syncAndSettle(*a) && syncAndSettle(*a));
        QCOMPARE(m_h.requestLines(u"api/files/"_s), QStringList{u"PUT api/files/big-act.pdf"_s});
    }

    // The first run's unedited sample tasks never reach the account (and leave this computer's list when the
    // account's list comes back); the user's own tasks and edited samples reach it.
    void sampleTasksNeverReachTheAccount()
    {
        QList<MatrixTask> local = TaskStore::sample();
        MatrixTask own = MatrixTask::create(u"Call the court registry"_s, Quadrant::doNow);
        own.updated = IsoDate::floorToSecond(Clock::now());
        local.append(own);
        MatrixTask edited = local.first();
        edited.done = true;
        edited.updated = own.updated;
        local[0] = edited;
        TestHome::put(TaskStore::defaultFile, RecordCoder::encodeTasks(local));

        auto a = onOwnClock(0);
        QVERIFY(a);
        QVERIFY(syncAndSettle(*a));
        QStringList onServer;
        for (const QJsonValue &t : m_h.account(email).value(u"tasks"_s).toArray())
            onServer.append(t.toObject().value(u"title"_s).toString());
        onServer.sort();
        QStringList expected{own.title, edited.title};
        expected.sort();
        QCOMPARE(onServer, expected);
        QStringList onA;
        for (const MatrixTask &t : a->tasks->tasks())
            onA.append(t.title);
        onA.sort();
        QCOMPARE(onA, expected);
    }
};

PELLANOR_TEST_MAIN(tst_CloudSyncTwoComputers)
#include "tst_CloudSyncTwoComputers.moc"
