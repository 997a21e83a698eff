// The task sync against the real test server: the pause after changes, tombstones, quiet replacement and
// edits made while a request is on its way (held by the server until the test lets it go). The pause is
// ended by the test (PauseTimer), not waited for.
#include "Computer.h"
#include "L10n.h"
#include "SecretServiceSession.h"
#include "Settings.h"
#include "TestMain.h"
#include "TestServer.h"

#include "RecordCoder.h"
#include "TaskSync.h"
#include "UuidText.h"

#include <QJsonDocument>
#include <QSignalSpy>

using namespace Qt::Literals::StringLiterals;

namespace {

const QString email = u"vera@example.org"_s;
using Kind = CloudSync::Status::Kind;

// A copy, not a pointer: the lists searched here are temporaries (serverTasks(), a store's tasks()).
std::optional<MatrixTask> findIn(const QList<MatrixTask> &tasks, const QUuid &id)
{
    for (const MatrixTask &t : tasks)
        if (t.id == id)
            return t;
    return std::nullopt;
}

} // namespace

class tst_CloudSyncTasks : public QObject
{
    Q_OBJECT

    // First: HOME and XDG_* point into a folder of its own before anything reads them.
    SecretServiceSession m_session{SecretServiceSession::Keyring::unlocked};
    TestServer m_h;

    QList<MatrixTask> serverTasks()
    {
        const QByteArray json = QJsonDocument(m_h.account(email).value(u"tasks"_s).toArray()).toJson();
        return RecordCoder::decodeTasks(json).value_or(QList<MatrixTask>());
    }

    QJsonObject serverTombstones() { return m_h.account(email).value(u"tombstones"_s).toObject(); }

    int taskRequests() { return int(m_h.requestLines(u"api/tasks/sync"_s).size()); }

    // A computer whose first sync, task sync included, is over.
    std::unique_ptr<Computer> ready(int n)
    {
        auto c = Computer::signedIn(m_h, email, n);
        if (!c)
            return c;
        if (!QTest::qWaitFor([&] { return c->settled(); }, TestMain::hangGuardMs))
            return nullptr;
        c->syncNow(); // the task sync of the first pass has ended too
        if (!QTest::qWaitFor([&] { return syncQuiet(*c->sync); }, TestMain::hangGuardMs))
            return nullptr;
        return c;
    }

    static QJsonObject storedTombstones(const QString &profileId)
    {
        Settings::app().reload();
        return Settings::app().object(TaskSync::key(profileId));
    }

private Q_SLOTS:
    void initTestCase()
    {
        QString why;
        QVERIFY2(m_session.isValid(), "no session bus with a Secret Service");
        QVERIFY2(m_h.start(&why), qPrintable(why));
    }

    void init() { m_h.clean(); }
    void cleanup() { PauseTimer::setManual(false); }

    // Three edits within the pause: one request, after the last one, with the last state.
    void quickEditsMakeOneRequest()
    {
        auto a = ready(0);
        QVERIFY(a);
        m_h.clearRequests();
        PauseTimer::setManual(true);
        MatrixTask t = MatrixTask::create(u"draft the claim"_s, Quadrant::plan);
        a->tasks->add(t);
        a->tasks->toggle(t.id);
        a->tasks->move(t.id, Quadrant::doNow);
        QCOMPARE(taskRequests(), 0);
        QCOMPARE(PauseTimer::pending(), 1);
        QCOMPARE(PauseTimer::fireAll(), 1);
        QTRY_VERIFY_WITH_TIMEOUT(syncQuiet(*a->sync), TestMain::hangGuardMs); // and no second one follows
        QCOMPARE(taskRequests(), 1);
        const std::optional<MatrixTask> onServer = findIn(serverTasks(), t.id);
        QVERIFY(onServer);
        QVERIFY(onServer->done);
        QCOMPARE(onServer->quadrant, Quadrant::doNow);
    }

    // An edit while the pause's request is on its way: that answer is dropped, and the edit follows it.
    void editDuringTheRequestIsNotLost()
    {
        auto a = ready(0);
        QVERIFY(a);
        m_h.clearRequests();
        m_h.hold(u"tasks"_s, u"POST"_s, u"api/tasks/sync"_s);
        MatrixTask t = MatrixTask::create(u"first title"_s, Quadrant::plan);
        a->tasks->add(t);
        PauseTimer::fireAll();
        QVERIFY(m_h.waitHeld(u"tasks"_s));
        QList<MatrixTask> list = a->tasks->tasks();
        for (MatrixTask &x : list)
            if (x.id == t.id)
                x.title = u"second title"_s;
        a->tasks->setTasks(list);
        m_h.release(u"tasks"_s);
        QTRY_VERIFY_WITH_TIMEOUT(syncQuiet(*a->sync), TestMain::hangGuardMs);
        QCOMPARE(taskRequests(), 2);
        QCOMPARE(findIn(serverTasks(), t.id)->title, u"second title"_s);
        QCOMPARE(findIn(a->tasks->tasks(), t.id)->title, u"second title"_s);
    }

    // A task deleted while a case sync's task request waits: the answer is not applied, the new tombstone
    // stays and goes out with the next request.
    void deletionDuringACaseSyncsRequest()
    {
        auto a = ready(0);
        QVERIFY(a);
        MatrixTask t = MatrixTask::create(u"call the client"_s, Quadrant::delegate);
        a->tasks->add(t);
        QTRY_VERIFY_WITH_TIMEOUT(syncQuiet(*a->sync), TestMain::hangGuardMs);
        QVERIFY(findIn(serverTasks(), t.id));

        m_h.clearRequests();
        m_h.hold(u"tasks"_s, u"POST"_s, u"api/tasks/sync"_s);
        QCoro::Task<> pass = a->sync->sync();
        QVERIFY(m_h.waitHeld(u"tasks"_s));
        a->tasks->remove(t.id);
        m_h.release(u"tasks"_s);
        QCoro::waitFor(pass);
        QVERIFY(!findIn(a->tasks->tasks(), t.id)); // the answer (which still had it) was not applied
        QVERIFY(a->tasks->deleted().contains(t.id));
        QTRY_VERIFY_WITH_TIMEOUT(syncQuiet(*a->sync), TestMain::hangGuardMs);
        QVERIFY(a->tasks->deleted().isEmpty());
        QVERIFY(!findIn(serverTasks(), t.id));
        QVERIFY(serverTombstones().contains(UuidText::toString(t.id)));
    }

    // A tombstone is in the settings at once and leaves them after the request that sent it.
    void tombstoneLifecycle()
    {
        auto a = ready(0);
        QVERIFY(a);
        MatrixTask t = MatrixTask::create(u"old task"_s, Quadrant::drop);
        a->tasks->add(t);
        QTRY_VERIFY_WITH_TIMEOUT(findIn(serverTasks(), t.id), TestMain::hangGuardMs);
        a->tasks->remove(t.id);
        const QJsonObject stored = storedTombstones(a->profile.id());
        QVERIFY(stored.value(UuidText::toString(t.id)).isDouble());
        QTRY_VERIFY_WITH_TIMEOUT(a->tasks->deleted().isEmpty(), TestMain::hangGuardMs);
        QVERIFY(storedTombstones(a->profile.id()).isEmpty());
        QVERIFY(Settings::app().contains(TaskSync::key(a->profile.id()))); // an empty map, the key stays
        QVERIFY(!findIn(serverTasks(), t.id));
    }

    // Tombstones survive a restart; a failed request changes nothing but the status, which says why and since
    // when.
    void failedRequestChangesNothing()
    {
        auto a = ready(0);
        QVERIFY(a);
        MatrixTask t = MatrixTask::create(u"kept"_s, Quadrant::plan);
        a->tasks->add(t);
        QTRY_VERIFY_WITH_TIMEOUT(syncQuiet(*a->sync), TestMain::hangGuardMs);
        QVERIFY(findIn(serverTasks(), t.id));

        m_h.clearRequests();
        m_h.rule({{u"path"_s, u"api/tasks/sync"_s},
                  {u"answer"_s, QJsonObject{{u"status"_s, 500}, {u"body"_s, u"x"_s}}}});
        const CloudSync::Status before = a->sync->status();
        a->tasks->remove(t.id);
        const QList<MatrixTask> tasks = a->tasks->tasks();
        QTRY_VERIFY_WITH_TIMEOUT(syncQuiet(*a->sync), TestMain::hangGuardMs);
        QCOMPARE(taskRequests(), 1);
        QCOMPARE(a->sync->status(), CloudSync::Status::offline(
                                        L(u"cloud.err.status5xx"_s).replace(u"%@"_s, u"500"_s), before.at()));
        QCOMPARE(a->tasks->tasks(), tasks);
        QVERIFY(a->tasks->deleted().contains(t.id));

        const QString id = a->profile.id();
        const QDateTime when = a->tasks->deleted().value(t.id);
        a.reset();
        Computer again(SavedProfile{m_h.url(0), email});
        QCOMPARE(again.tasks->deleted().value(t.id), when);

        m_h.clearRules();
        again.sync->start();
        QTRY_VERIFY_WITH_TIMEOUT(again.tasks->deleted().isEmpty(), TestMain::hangGuardMs);
        QVERIFY(!findIn(serverTasks(), t.id));
    }

    // An answer equal to what was sent leaves the task file alone.
    void equalAnswerLeavesTheFileAlone()
    {
        auto a = ready(0);
        QVERIFY(a);
        a->tasks->add(MatrixTask::create(u"one"_s, Quadrant::doNow));
        QTRY_VERIFY_WITH_TIMEOUT(serverTasks().size() == 1, TestMain::hangGuardMs);
        a->syncNow(); // the answer brought whole-second times; now both sides are equal
        const auto before = fileIdentity(a->tasks->filePath());
        QSignalSpy changes(a->tasks.get(), &TaskStore::tasksChanged);
        a->syncNow();
        QCOMPARE(fileIdentity(a->tasks->filePath()), before);
        QCOMPARE(changes.count(), 0);
    }

    // A task deleted on the other computer goes here too, without a tombstone of its own.
    void deletedElsewhere()
    {
        auto a = ready(0);
        auto b = ready(1);
        QVERIFY(a && b);
        MatrixTask t = MatrixTask::create(u"shared"_s, Quadrant::plan);
        a->tasks->add(t);
        QTRY_VERIFY_WITH_TIMEOUT(findIn(serverTasks(), t.id), TestMain::hangGuardMs);
        b->syncNow();
        QVERIFY(findIn(b->tasks->tasks(), t.id));
        b->tasks->remove(t.id);
        QTRY_VERIFY_WITH_TIMEOUT(syncQuiet(*b->sync), TestMain::hangGuardMs);
        QVERIFY(!findIn(serverTasks(), t.id));
        a->syncNow();
        QVERIFY(!findIn(a->tasks->tasks(), t.id));
        QVERIFY(a->tasks->deleted().isEmpty());
    }

    // Without a client a change still writes its tombstones, and the pause sends nothing.
    void withoutAClient()
    {
        const SavedProfile p{m_h.url(0), email};
        Computer a(p); // never started
        m_h.clearRequests();
        MatrixTask t = MatrixTask::create(u"offline"_s, Quadrant::plan);
        a.tasks->add(t);
        a.tasks->remove(t.id);
        QVERIFY(storedTombstones(p.id()).contains(UuidText::toString(t.id)));
        QCOMPARE(PauseTimer::fireAll(), 1);
        QTRY_VERIFY_WITH_TIMEOUT(syncQuiet(*a.sync), TestMain::hangGuardMs);
        QCOMPARE(taskRequests(), 0);
        QCOMPARE(a.sync->status().kind(), Kind::off);
    }

    // A case sync's task sync, while the pause's one is under way, returns at once and sends nothing.
    void oneRequestAtATime()
    {
        auto a = ready(0);
        QVERIFY(a);
        m_h.clearRequests();
        // The pause's request is kept by the server until the case sync has run to its end.
        m_h.hold(u"tasks"_s, u"POST"_s, u"api/tasks/sync"_s);
        a->tasks->add(MatrixTask::create(u"busy"_s, Quadrant::plan));
        PauseTimer::fireAll();
        QVERIFY(m_h.waitHeld(u"tasks"_s));
        QSignalSpy passes(a->sync.get(), &CloudSync::passEnded);
        a->syncNow();
        QTRY_VERIFY_WITH_TIMEOUT(!passes.isEmpty(), TestMain::hangGuardMs);
        QCOMPARE(taskRequests(), 1);
        m_h.release(u"tasks"_s);
        QTRY_VERIFY_WITH_TIMEOUT(syncQuiet(*a->sync), TestMain::hangGuardMs);
        QCOMPARE(serverTasks().size(), 1);
        QCOMPARE(taskRequests(), 1);
    }
};

PELLANOR_TEST_MAIN(tst_CloudSyncTasks)
#include "tst_CloudSyncTasks.moc"
