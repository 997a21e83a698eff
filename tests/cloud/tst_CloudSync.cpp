// The case sync end to end: engines of one account on two "computers" against the real TLS test server.
#include "CaseStore.h"
#include "Computer.h"
#include "HeldLock.h"
#include "SecretServiceSession.h"
#include "Settings.h"
#include "TestMain.h"
#include "TestServer.h"

#include "AppPaths.h"
#include "CaseQueue.h"
#include "Clock.h"
#include "FileLock.h"
#include "IntervalTimer.h"
#include "IsoDate.h"
#include "L10n.h"
#include "RecordCoder.h"
#include "ServerCaseList.h"
#include "TaskSync.h"
#include "Toasts.h"
#include "UnsavedChanges.h"
#include "UuidText.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QSignalSpy>

using namespace Qt::Literals::StringLiterals;

namespace {

const QString email = u"anna@example.org"_s;

CourtCase newCase(const QString &number)
{
    CourtCase c = CourtCase::blank();
    c.number = number;
    c.created = IsoDate::floorToSecond(c.created);
    c.updated = c.created;
    return c;
}

QJsonObject json(const CourtCase &c)
{
    return QJsonDocument::fromJson(RecordCoder::encodeCase(c)).object();
}

QStringList numbers(const QList<CourtCase> &cases)
{
    QStringList out;
    for (const CourtCase &c : cases)
        out.append(c.number);
    return out;
}

const CourtCase *findIn(const QList<CourtCase> &cases, const QUuid &id)
{
    for (const CourtCase &c : cases)
        if (c.id == id)
            return &c;
    return nullptr;
}

using Kind = CloudSync::Status::Kind;

} // namespace

class tst_CloudSync : public QObject
{
    Q_OBJECT

    // First: HOME and XDG_* point into a folder of its own before anything reads them.
    SecretServiceSession m_session{SecretServiceSession::Keyring::unlocked};
    TestServer m_h;

    SavedProfile profile(int n) const { return SavedProfile{m_h.url(n), email}; }

    // Adds a case on a computer and waits until the server has it.
    void addCase(Computer &c, const CourtCase &added)
    {
        c.store->upsert(added);
        QTRY_VERIFY_WITH_TIMEOUT(c.settled(), TestMain::hangGuardMs);
    }

private Q_SLOTS:
    void initTestCase()
    {
        QString why;
        QVERIFY2(m_session.isValid(), "no session bus with a Secret Service");
        QVERIFY2(m_h.start(&why), qPrintable(why));
    }

    void init() { m_h.clean(); }

    void cleanup() { Clock::setNow(std::nullopt); }

    // The change is queued inside the store's assignment and is in the settings file when it returns.
    void queuedInsideTheChange()
    {
        auto a = Computer::signedIn(m_h, email, 0);
        QVERIFY(a);
        QTRY_VERIFY_WITH_TIMEOUT(a->settled(), TestMain::hangGuardMs);
        const CourtCase c = newCase(u"А40-1/2025"_s);
        a->store->upsert(c);
        QVERIFY(a->sync->queue().pendingPut().contains(c.id));
        Settings::app().reload();
        QVERIFY(CaseQueue::loadSet(CaseQueue::putKey(a->profile.id())).contains(c.id));
    }

    // Quit right after an edit: the next start finds the case queued and sends it.
    void quitRightAfterAnEdit()
    {
        const CourtCase c = newCase(u"А40-2/2025"_s);
        {
            auto a = Computer::signedIn(m_h, email, 0);
            QVERIFY(a);
            a->store->upsert(c); // no event loop runs before the engine is gone
        }
        Computer again(profile(0));
        QVERIFY(again.sync->queue().pendingPut().contains(c.id));
        again.sync->start();
        QTRY_VERIFY_WITH_TIMEOUT(again.settled(), TestMain::hangGuardMs);
        QVERIFY(findIn(m_h.serverCases(email), c.id));
    }

    // The queue cannot be written (another process keeps the settings): the edit is told like a failed store
    // save, nothing is sent or merged from the unwritten queue, and once the queue is written it goes up.
    void unwrittenQueueIsToldAndNotSent()
    {
        auto a = Computer::signedIn(m_h, email, 0);
        QVERIFY(a);
        QTRY_VERIFY_WITH_TIMEOUT(a->settled(), TestMain::hangGuardMs);
        const CourtCase c = newCase(u"А40-30/2025"_s);
        FileLock::setWaitLimit(0);
        {
            HeldLock other(Settings::app().filePath());
            QVERIFY(other.isHeld());
            a->store->upsert(c);
            QCOMPARE(UnsavedChanges::shared().file(), QFileInfo(Settings::app().filePath()).fileName());
            QCOMPARE(UnsavedChanges::shared().reason(), FileLock::busyMessage());
            a->syncNow();
            QVERIFY(a->sync->queue().needsPersist());
            QVERIFY(!findIn(m_h.serverCases(email), c.id));
            QVERIFY(a->find(c.id));
        }
        FileLock::setWaitLimit(-1);
        QVERIFY(UnsavedChanges::shared().retryAll()); // as the quit does
        Settings::app().reload();
        QVERIFY(CaseQueue::loadSet(CaseQueue::putKey(a->profile.id())).contains(c.id));
        a->syncNow();
        QTRY_VERIFY_WITH_TIMEOUT(a->settled(), TestMain::hangGuardMs);
        QVERIFY(findIn(m_h.serverCases(email), c.id));
    }

    void offlineEditReachesTheServer()
    {
        auto a = Computer::signedIn(m_h, email, 0);
        auto b = Computer::signedIn(m_h, email, 1);
        QVERIFY(a && b);
        QTRY_VERIFY_WITH_TIMEOUT(a->settled() && b->settled(), TestMain::hangGuardMs);

        m_h.rule({{u"path"_s, u"api/"_s}, {u"drop"_s, true}});
        const CourtCase c = newCase(u"А40-3/2025"_s);
        a->store->upsert(c);
        QTRY_COMPARE_WITH_TIMEOUT(a->sync->status().kind(), Kind::offline, TestMain::hangGuardMs);
        QVERIFY(!a->sync->status().message().isEmpty());
        a->syncNow(); // the fetch fails too: the store is left alone
        QCOMPARE(a->sync->status().kind(), Kind::offline);
        QVERIFY(a->find(c.id));
        QVERIFY(a->sync->queue().pendingPut().contains(c.id));

        m_h.clearRules();
        a->syncNow();
        QVERIFY(a->settled());
        QVERIFY(findIn(m_h.serverCases(email), c.id));
        b->syncNow();
        QVERIFY(b->find(c.id));
        QCOMPARE(*b->find(c.id), *a->find(c.id));
    }

    void editWhileSignedOutReachesTheServerAfterSignIn()
    {
        auto a = Computer::signedIn(m_h, email, 0);
        QVERIFY(a);
        QTRY_VERIFY_WITH_TIMEOUT(a->settled(), TestMain::hangGuardMs);
        QCoro::waitFor(a->sync->signOut());
        QCOMPARE(a->sync->status().kind(), Kind::needsLogin);
        QVERIFY(!a->sync->client());
        QVERIFY(StoredSecrets::config(a->profile).token.isEmpty());
        QVERIFY(m_h.account(email).value(u"sessions"_s).toArray().isEmpty()); // the server ended it too

        m_h.clearRequests();
        const CourtCase c = newCase(u"А40-4/2025"_s);
        a->store->upsert(c);
        QTRY_VERIFY_WITH_TIMEOUT(syncQuiet(*a->sync), TestMain::hangGuardMs);
        QVERIFY(m_h.requestLines().isEmpty());
        QVERIFY(a->sync->queue().pendingPut().contains(c.id));

        QVERIFY(Computer::signIn(a->profile, m_h.session(email), m_h.fingerprint()));
        a->sync->start();
        QTRY_VERIFY_WITH_TIMEOUT(a->settled(), TestMain::hangGuardMs);
        QVERIFY(findIn(m_h.serverCases(email), c.id));
    }

    // Created and deleted before the push took its snapshot: only the deletion goes out.
    void createThenDeleteSendsOnlyTheDeletion()
    {
        auto a = Computer::signedIn(m_h, email, 0);
        QVERIFY(a);
        QTRY_VERIFY_WITH_TIMEOUT(a->settled(), TestMain::hangGuardMs);
        m_h.clearRequests();
        const CourtCase c = newCase(u"А40-5/2025"_s);
        a->store->upsert(c);
        a->store->remove(c.id);
        QVERIFY(a->sync->queue().pendingPut().isEmpty());
        QVERIFY(a->sync->queue().pendingDelete().contains(c.id));
        QTRY_VERIFY_WITH_TIMEOUT(a->settled(), TestMain::hangGuardMs);
        QCOMPARE(m_h.requestLines(u"api/cases/"_s),
                 QStringList{u"DELETE api/cases/"_s + UuidText::toString(c.id)});
    }

    void deletedCaseDoesNotComeBack()
    {
        auto a = Computer::signedIn(m_h, email, 0);
        auto b = Computer::signedIn(m_h, email, 1);
        QVERIFY(a && b);
        const CourtCase c = newCase(u"А40-6/2025"_s);
        addCase(*a, c);
        b->syncNow();
        QVERIFY(b->find(c.id));

        m_h.rule({{u"method"_s, u"DELETE"_s},
                  {u"answer"_s, QJsonObject{{u"status"_s, 503}, {u"body"_s, u"busy"_s}}}});
        a->store->remove(c.id);
        QTRY_COMPARE_WITH_TIMEOUT(a->sync->status().kind(), Kind::offline, TestMain::hangGuardMs);
        a->syncNow(); // the server still lists it
        QVERIFY(!a->find(c.id));
        QVERIFY(findIn(m_h.serverCases(email), c.id));

        m_h.clearRules();
        a->syncNow();
        QVERIFY(a->settled());
        QVERIFY(!a->find(c.id));
        QVERIFY(!findIn(m_h.serverCases(email), c.id));
        b->syncNow();
        QVERIFY(!b->find(c.id));
    }

    void failedDeletion_data()
    {
        QTest::addColumn<QJsonObject>("rule");
        QTest::addColumn<bool>("done");
        const auto answer = [](int status, const QJsonObject &json = {}) {
            QJsonObject a{{u"status"_s, status}};
            if (json.isEmpty())
                a.insert(u"body"_s, u"no"_s);
            else
                a.insert(u"json"_s, json);
            return QJsonObject{{u"method"_s, u"DELETE"_s}, {u"answer"_s, a}};
        };
        QTest::newRow("503") << answer(503) << false;
        QTest::newRow("400 with a code") << answer(400, {{u"error"_s, u"bad_id"_s}}) << false;
        QTest::newRow("dropped connection")
            << QJsonObject{{u"method"_s, u"DELETE"_s}, {u"drop"_s, true}} << false;
        QTest::newRow("404: the server has no such case") << answer(404) << true;
        QTest::newRow("404 with not_found") << answer(404, {{u"error"_s, u"not_found"_s}}) << true;
        QTest::newRow("410 gone") << answer(410) << true;
    }

    // A deletion that failed keeps its id and makes the pass offline; the rest of the pass goes through.
    void failedDeletion()
    {
        QFETCH(QJsonObject, rule);
        QFETCH(bool, done);
        auto a = Computer::signedIn(m_h, email, 0);
        QVERIFY(a);
        const CourtCase gone = newCase(u"А40-7/2025"_s);
        CourtCase edited = newCase(u"А40-8/2025"_s);
        addCase(*a, gone);
        addCase(*a, edited);

        m_h.rule(rule);
        edited = *a->find(edited.id);
        edited.notes = u"changed"_s;
        QList<CourtCase> list = a->store->cases();
        list.removeIf([&](const CourtCase &c) { return c.id == gone.id; });
        list.last() = edited;
        a->store->setCases(list); // one change: a deletion and an edit in the same pass
        QTRY_VERIFY_WITH_TIMEOUT(a->sync->queue().pendingPut().isEmpty() && a->sync->isIdle(),
                                 TestMain::hangGuardMs);
        QCOMPARE(a->sync->queue().pendingDelete().contains(gone.id), !done);
        QCOMPARE(a->sync->status().kind(), done ? Kind::ok : Kind::offline);
        QCOMPARE(findIn(m_h.serverCases(email), edited.id)->notes, u"changed"_s);
        Settings::app().reload();
        QCOMPARE(CaseQueue::loadSet(CaseQueue::deleteKey(a->profile.id())).contains(gone.id), !done);

        m_h.clearRules();
        m_h.clearRequests();
        a->syncNow();
        QVERIFY(a->settled());
        if (done) // already taken as gone: not sent again
            QVERIFY(m_h.requestLines(u"api/cases/"_s).isEmpty());
        else
            QVERIFY(!findIn(m_h.serverCases(email), gone.id));
    }

    // Cases the store had keep their order; cases new to it follow, oldest first.
    void mergeOrder()
    {
        CourtCase late = newCase(u"S-late"_s);
        late.created = late.updated = late.created.addDays(-1);
        CourtCase early = newCase(u"S-early"_s);
        early.created = early.updated = early.created.addDays(-30);
        m_h.control("POST", u"/account"_s,
                    {{u"email"_s, email},
                     {u"password"_s, QString::fromLatin1(TestServer::password)},
                     {u"cases"_s, QJsonArray{json(late), json(early)}}});

        auto a = Computer::signedIn(m_h, email, 0);
        QVERIFY(a);
        QTRY_VERIFY_WITH_TIMEOUT(a->settled(), TestMain::hangGuardMs);
        QCOMPARE(numbers(a->store->cases()), (QStringList{u"S-early"_s, u"S-late"_s}));

        // Local order wins over the server's arrival order.
        QList<CourtCase> list = a->store->cases();
        list.prepend(newCase(u"P"_s));
        std::swap(list[1], list[2]);
        a->store->setCases(list);
        QTRY_VERIFY_WITH_TIMEOUT(a->settled(), TestMain::hangGuardMs);
        CourtCase newest = newCase(u"S-new"_s);
        CourtCase older = newCase(u"S-older"_s);
        older.created = older.updated = older.created.addDays(-5);
        m_h.control("POST", u"/account"_s,
                    {{u"email"_s, email}, {u"cases"_s, QJsonArray{json(newest), json(older)}}});
        a->syncNow();
        QCOMPARE(numbers(a->store->cases()),
                 (QStringList{u"P"_s, u"S-late"_s, u"S-early"_s, u"S-older"_s, u"S-new"_s}));
    }

    // While its upload waits, a case keeps the local version; once it went up, the server's counts.
    void pendingUploadKeepsTheLocalVersion()
    {
        auto a = Computer::signedIn(m_h, email, 0);
        auto b = Computer::signedIn(m_h, email, 1);
        QVERIFY(a && b);
        CourtCase c = newCase(u"А40-9/2025"_s);
        addCase(*a, c);
        b->syncNow();

        CourtCase fromB = *b->find(c.id);
        fromB.notes = u"from B"_s;
        b->store->upsert(fromB);
        QTRY_VERIFY_WITH_TIMEOUT(b->settled(), TestMain::hangGuardMs);

        m_h.rule(
            {{u"method"_s, u"PUT"_s}, {u"answer"_s, QJsonObject{{u"status"_s, 500}, {u"body"_s, u"x"_s}}}});
        Clock::setNow(Clock::now().addSecs(5)); // A's edit is the later one
        CourtCase fromA = *a->find(c.id);
        fromA.notes = u"from A"_s;
        QStringList toasts;
        QObject::connect(&Toasts::shared(), &Toasts::changed, a->sync.get(),
                         [&] { toasts.append(Toasts::shared().message()); });
        a->store->upsert(fromA);
        QTRY_COMPARE_WITH_TIMEOUT(a->sync->status().kind(), Kind::offline, TestMain::hangGuardMs);
        a->syncNow();
        QCOMPARE(a->find(c.id)->notes, u"from A"_s);

        m_h.clearRules();
        a->syncNow();
        QVERIFY(a->settled());
        QCOMPARE(findIn(m_h.serverCases(email), c.id)->notes, u"from A"_s);
        b->syncNow();
        QCOMPARE(b->find(c.id)->notes, u"from A"_s);
    }

    void unchangedFetchLeavesTheCaseFileAlone()
    {
        auto a = Computer::signedIn(m_h, email, 0);
        auto b = Computer::signedIn(m_h, email, 1);
        QVERIFY(a && b);
        addCase(*a, newCase(u"А40-10/2025"_s));
        a->syncNow();
        const auto before = fileIdentity(a->store->filePath());
        QVERIFY(before.first >= 0);
        QSignalSpy changes(a->store.get(), &CaseStore::casesChanged);
        const int decoded = ServerCaseList::decoded();
        a->syncNow();
        QCOMPARE(fileIdentity(a->store->filePath()), before);
        QCOMPARE(changes.count(), 0);
        QCOMPARE(ServerCaseList::decoded(), decoded); // the same answer again is not even decoded

        b->syncNow();
        addCase(*b, newCase(u"from B"_s));
        a->syncNow();
        QVERIFY(fileIdentity(a->store->filePath()) != before);
        QVERIFY(numbers(CaseStore::loadFile(a->profile.file())).contains(u"from B"_s));
    }

    // The server's copy wins a conflict, and the local version that lost is kept and announced.
    void conflictKeepsTheLosingCopy()
    {
        auto a = Computer::signedIn(m_h, email, 0);
        auto b = Computer::signedIn(m_h, email, 1);
        QVERIFY(a && b);
        const CourtCase c = newCase(u"А40-11/2025"_s);
        addCase(*a, c);
        b->syncNow();

        const QDateTime start = Clock::now();
        Clock::setNow(start.addSecs(100));
        CourtCase fromB = *b->find(c.id);
        fromB.notes = u"from B"_s;
        b->store->upsert(fromB);
        QTRY_VERIFY_WITH_TIMEOUT(b->settled(), TestMain::hangGuardMs);

        Clock::setNow(start.addSecs(50)); // A's clock is behind: its edit is older than the server's copy
        CourtCase fromA = *a->find(c.id);
        fromA.notes = u"from A"_s;
        QStringList toasts;
        QObject::connect(&Toasts::shared(), &Toasts::changed, a->sync.get(),
                         [&] { toasts.append(Toasts::shared().message()); });
        a->store->upsert(fromA);
        QVERIFY(a->sync->queue().pendingPut().contains(c.id));
        // Settled means dequeued: putting the server's copy in place did not queue the case again.
        QTRY_VERIFY_WITH_TIMEOUT(a->settled(), TestMain::hangGuardMs);
        QCOMPARE(a->find(c.id)->notes, u"from B"_s);
        QCOMPARE(*a->find(c.id), *b->find(c.id));
        QCOMPARE(CaseStore::loadFile(a->profile.file()), a->store->cases()); // saved

        const QStringList copies =
            QDir(TaskStore::backupDir()).entryList({u"conflict_*.conflict"_s}, QDir::Files, QDir::Name);
        QCOMPARE(copies.size(), 1);
        QFile copy(TaskStore::backupDir() + u'/' + copies.first());
        QVERIFY(copy.open(QIODevice::ReadOnly));
        const auto kept = RecordCoder::decodeCase(copy.readAll());
        QVERIFY(kept);
        QCOMPARE(kept->notes, u"from A"_s);
        QTRY_VERIFY_WITH_TIMEOUT(!toasts.isEmpty(), TestMain::hangGuardMs);
        QVERIFY(toasts.first().startsWith(L(u"cloud.err.conflict"_s) + u'\n'));
        QVERIFY(toasts.first().contains(u"Backups/"_s + copies.first()));
        QVERIFY(toasts.first().contains(c.number));
        QVERIFY(TaskStore::backups().isEmpty() || !TaskStore::backups().first().endsWith(copies.first()));

        // Nothing was queued again: the server keeps B's version.
        a->syncNow();
        QCOMPARE(findIn(m_h.serverCases(email), c.id)->notes, u"from B"_s);
    }

    void forcedConflict_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("dequeued");
        QTest::addColumn<bool>("copyKept");
        QTest::addColumn<Kind>("status");
        // The server's copy is the one the edit started from: nothing to give up, the edit goes again.
        QTest::newRow("409 with the server's copy") << u"case"_s << false << false << Kind::ok;
        QTest::newRow("409 with a null copy") << u"null"_s << true << true << Kind::ok;
        QTest::newRow("409 with a copy that does not decode") << u"undecodable"_s << true << true << Kind::ok;
        QTest::newRow("409 with an error code only") << u"error"_s << false << false << Kind::offline;
        QTest::newRow("409 without a body") << u"empty"_s << false << false << Kind::offline;
    }

    void forcedConflict()
    {
        QFETCH(QString, kind);
        QFETCH(bool, dequeued);
        QFETCH(bool, copyKept);
        QFETCH(Kind, status);
        auto a = Computer::signedIn(m_h, email, 0);
        QVERIFY(a);
        CourtCase c = newCase(u"А40-12/2025"_s);
        addCase(*a, c);

        m_h.rule(
            {{u"method"_s, u"PUT"_s}, {u"path"_s, u"api/cases/"_s}, {u"conflict"_s, kind}, {u"times"_s, 1}});
        m_h.clearRequests();
        c = *a->find(c.id);
        c.notes = u"mine"_s;
        a->store->upsert(c);
        QTRY_VERIFY_WITH_TIMEOUT(!m_h.requestLines(u"api/cases/"_s).isEmpty() && a->sync->isIdle(),
                                 TestMain::hangGuardMs);
        QCOMPARE(!a->sync->queue().pendingPut().contains(c.id), dequeued);
        QCOMPARE(a->sync->status().kind(), status);
        const QStringList copies =
            QDir(TaskStore::backupDir()).entryList({u"conflict_*.conflict"_s}, QDir::Files, QDir::Name);
        QCOMPARE(copies.size(), copyKept ? 1 : 0);

        // Whatever came of it, the next pass ends with the server and this computer agreeing.
        a->syncNow();
        QVERIFY(a->settled());
        QCOMPARE(*a->find(c.id), *findIn(m_h.serverCases(email), c.id));
    }

    void sessionEnd_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("code");
        QTest::newRow("session ended, seen by the upload") << u"endSessions"_s << u"session_expired"_s;
        QTest::newRow("account disabled") << u"disabled"_s << u"account_disabled"_s;
        QTest::newRow("session_expired to the fetch") << u"fetch"_s << u"session_expired"_s;
        QTest::newRow("auth_required to the fetch") << u"fetchAuth"_s << u"auth_required"_s;
    }

    // The server says the session is over: the engine stops and asks for a sign-in; the queue stays.
    void sessionEnd()
    {
        QFETCH(QString, how);
        auto a = Computer::signedIn(m_h, email, 0);
        QVERIFY(a);
        QTRY_VERIFY_WITH_TIMEOUT(a->settled(), TestMain::hangGuardMs);
        QVERIFY(a->sync->isTimerRunning());

        const CourtCase c = newCase(u"А40-13/2025"_s);
        if (how == "endSessions"_L1 || how == "disabled"_L1) {
            m_h.control("POST", u"/account"_s, {{u"email"_s, email}, {how, true}});
            a->store->upsert(c);
            QTRY_COMPARE_WITH_TIMEOUT(a->sync->status().kind(), Kind::needsLogin, TestMain::hangGuardMs);
            QVERIFY(a->sync->queue().pendingPut().contains(c.id));
        } else {
            QFETCH(QString, code);
            m_h.rule({{u"method"_s, u"GET"_s}, {u"path"_s, u"api/cases"_s}, {u"error"_s, code}});
            a->syncNow();
            QCOMPARE(a->sync->status().kind(), Kind::needsLogin);
        }
        QVERIFY(!a->sync->isTimerRunning());
        QVERIFY(!a->sync->client());

        m_h.clearRequests();
        a->syncNow();
        QCOMPARE(a->sync->status().kind(), Kind::needsLogin);
        QVERIFY(m_h.requestLines().isEmpty());
    }

    // The engine's timer asks for a pass like "sync now" does; a stopped engine's timer is stopped too.
    void timerTickSyncs()
    {
        auto a = Computer::signedIn(m_h, email, 0);
        QVERIFY(a);
        QTRY_VERIFY_WITH_TIMEOUT(a->settled(), TestMain::hangGuardMs);
        QVERIFY(a->sync->isTimerRunning());
        m_h.clearRequests();
        QCOMPARE(IntervalTimer::fireAll(), 1);
        QVERIFY(!a->sync->isIdle());
        QTRY_VERIFY_WITH_TIMEOUT(a->settled(), TestMain::hangGuardMs);
        QVERIFY(m_h.requestLines(u"api/cases"_s).contains(u"GET api/cases"_s));

        a->sync->stop();
        QVERIFY(!a->sync->isTimerRunning());
        QCOMPARE(IntervalTimer::fireAll(), 0);
    }

    // A restart builds the queues again from the settings and sends them.
    void restartRebuildsTheQueues()
    {
        const CourtCase kept = newCase(u"А40-14/2025"_s);
        const CourtCase gone = newCase(u"А40-15/2025"_s);
        {
            auto a = Computer::signedIn(m_h, email, 0);
            QVERIFY(a);
            addCase(*a, gone);
            m_h.rule({{u"path"_s, u"api/"_s}, {u"drop"_s, true}});
            a->store->upsert(kept);
            a->store->remove(gone.id);
            QTRY_COMPARE_WITH_TIMEOUT(a->sync->status().kind(), Kind::offline, TestMain::hangGuardMs);
        }
        m_h.clearRules();
        Settings::app().reload();

        Computer again(profile(0));
        QCOMPARE(again.sync->status().kind(), Kind::off);
        QCOMPARE(again.sync->queue().pendingPut(), QSet<QUuid>{kept.id});
        QCOMPARE(again.sync->queue().pendingDelete(), QSet<QUuid>{gone.id});
        again.sync->start();
        QTRY_VERIFY_WITH_TIMEOUT(again.settled(), TestMain::hangGuardMs);
        const QList<CourtCase> server = m_h.serverCases(email);
        QVERIFY(findIn(server, kept.id));
        QVERIFY(!findIn(server, gone.id));
    }

    void stoppedEngineDoesNothing()
    {
        auto a = Computer::signedIn(m_h, email, 0);
        QVERIFY(a);
        QTRY_VERIFY_WITH_TIMEOUT(a->settled(), TestMain::hangGuardMs);
        QSignalSpy statuses(a->sync.get(), &CloudSync::statusChanged);
        a->sync->stop();
        QCOMPARE(a->sync->status().kind(), Kind::off);
        QCOMPARE(statuses.count(), 1);
        m_h.clearRequests();
        a->syncNow();
        const CourtCase c = newCase(u"А40-16/2025"_s);
        a->store->upsert(c);
        QTRY_VERIFY_WITH_TIMEOUT(syncQuiet(*a->sync), TestMain::hangGuardMs);
        QCOMPARE(a->sync->status().kind(), Kind::off);
        QVERIFY(m_h.requestLines().isEmpty());
        QVERIFY(a->sync->queue().pendingPut().contains(c.id));
    }

    // With empty queues, the same list assigned again still pushes, which sends nothing and says synced.
    void identicalAssignmentPushesNothing()
    {
        auto a = Computer::signedIn(m_h, email, 0);
        QVERIFY(a);
        QTRY_VERIFY_WITH_TIMEOUT(a->settled(), TestMain::hangGuardMs);
        const QDateTime before = a->sync->status().at();
        Clock::setNow(Clock::now().addSecs(10));
        m_h.clearRequests();
        a->store->setCases(a->store->cases());
        QTRY_VERIFY_WITH_TIMEOUT(a->sync->status().at() != before, TestMain::hangGuardMs);
        QCOMPARE(a->sync->status().kind(), Kind::ok);
        QVERIFY(m_h.requestLines().isEmpty());
    }

    void purgeRemovesThisProfilesStateOnly()
    {
        auto a = Computer::signedIn(m_h, email, 0);
        auto b = Computer::signedIn(m_h, email, 1);
        QVERIFY(a && b);
        m_h.rule({{u"path"_s, u"api/"_s}, {u"drop"_s, true}});
        for (Computer *c : {a.get(), b.get()}) {
            c->store->upsert(newCase(u"x"_s));
            MatrixTask t = MatrixTask::create(u"call the court"_s, Quadrant::doNow);
            c->tasks->add(t);
            c->tasks->remove(t.id);
        }
        QTRY_VERIFY_WITH_TIMEOUT(a->sync->status().kind() == Kind::offline &&
                                     b->sync->status().kind() == Kind::offline,
                                 TestMain::hangGuardMs);
        QVERIFY(QFileInfo::exists(a->tasks->filePath()));
        a->sync->purge();
        const QString id = a->profile.id();
        for (const QString &key :
             {CaseQueue::putKey(id), CaseQueue::deleteKey(id), CaseQueue::uploadedKey(id), TaskSync::key(id)})
            QVERIFY2(!Settings::app().contains(key), qPrintable(key));
        QVERIFY(!QFileInfo::exists(a->tasks->filePath()));
        QVERIFY(Settings::app().contains(CaseQueue::putKey(b->profile.id())));
        QVERIFY(Settings::app().contains(TaskSync::key(b->profile.id())));
        QVERIFY(QFileInfo::exists(b->tasks->filePath()));
    }
};

PELLANOR_TEST_MAIN(tst_CloudSync)
#include "tst_CloudSync.moc"
