// Races of the case sync against a test server that holds a request until the test lets it go: an edit while
// a fetch or an upload is on its way, an act file that failed to go up, a profile removed while a pass still
// runs. Each would lose data if the engine dequeued, merged or wrote at the wrong moment.
#include "Computer.h"
#include "SecretServiceSession.h"
#include "Settings.h"
#include "TestMain.h"
#include "TestServer.h"

#include "AppPaths.h"
#include "CaseQueue.h"
#include "Clock.h"
#include "CloudClient.h"
#include "IsoDate.h"
#include "RecordCoder.h"
#include "TaskSync.h"
#include "UuidText.h"

#include <QCryptographicHash>
#include <QFile>
#include <QJsonDocument>

using namespace Qt::Literals::StringLiterals;

namespace {

const QString email = u"boris@example.org"_s;
using Kind = CloudSync::Status::Kind;

CourtCase newCase(const QString &number)
{
    CourtCase c = CourtCase::blank();
    c.number = number;
    c.created = c.updated = IsoDate::floorToSecond(c.created);
    return c;
}

const CourtCase *findIn(const QList<CourtCase> &cases, const QUuid &id)
{
    for (const CourtCase &c : cases)
        if (c.id == id)
            return &c;
    return nullptr;
}

CaseAttachment actFile(const QString &name, const QByteArray &bytes)
{
    QFile f(AppPaths::acts() + u'/' + name);
    if (f.open(QIODevice::WriteOnly))
        f.write(bytes);
    CaseAttachment a;
    a.id = QUuid::createUuid();
    a.name = name;
    a.file = name;
    a.added = IsoDate::floorToSecond(Clock::now());
    return a;
}

QString sha256(const QByteArray &bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex().toUpper());
}

} // namespace

class tst_CloudSyncRaces : public QObject
{
    Q_OBJECT

    // First: HOME and XDG_* point into a folder of its own before anything reads them.
    SecretServiceSession m_session{SecretServiceSession::Keyring::unlocked};
    TestServer m_h;

    QJsonObject serverFiles() { return m_h.account(email).value(u"files"_s).toObject(); }

private Q_SLOTS:
    void initTestCase()
    {
        QString why;
        QVERIFY2(m_session.isValid(), "no session bus with a Secret Service");
        QVERIFY2(m_h.start(&why), qPrintable(why));
    }

    void init() { m_h.clean(); }

    // A case added while the fetch is on its way is not merged away, and goes up afterwards.
    void editDuringTheFetchIsKept()
    {
        auto a = Computer::signedIn(m_h, email, 0);
        QVERIFY(a);
        QTRY_VERIFY_WITH_TIMEOUT(a->settled(), TestMain::hangGuardMs);
        m_h.clearRequests();
        m_h.hold(u"fetch"_s, u"GET"_s, u"api/cases"_s);
        QCoro::Task<> pass = a->sync->sync();
        QVERIFY(m_h.waitHeld(u"fetch"_s));
        const CourtCase added = newCase(u"added during the fetch"_s);
        a->store->upsert(added);
        m_h.release(u"fetch"_s);
        QCoro::waitFor(pass);
        QVERIFY(a->find(added.id));
        QTRY_VERIFY_WITH_TIMEOUT(a->settled(), TestMain::hangGuardMs);
        QVERIFY(findIn(m_h.serverCases(email), added.id));
        a->syncNow();
        QVERIFY(a->find(added.id));
    }

    // A second edit while the first is being uploaded: the uploads do not overlap, the first one does not
    // take the second off the queue, and the server ends with the second.
    void editDuringTheUploadGoesUpToo()
    {
        auto a = Computer::signedIn(m_h, email, 0);
        auto b = Computer::signedIn(m_h, email, 1);
        QVERIFY(a && b);
        QTRY_VERIFY_WITH_TIMEOUT(a->settled() && b->settled(), TestMain::hangGuardMs);
        m_h.clearRequests();
        m_h.hold(u"upload"_s, u"PUT"_s, u"api/cases/"_s);
        CourtCase c = newCase(u"А40-20/2025"_s);
        c.notes = u"first"_s;
        a->store->upsert(c);
        QVERIFY(m_h.waitHeld(u"upload"_s));
        c.notes = u"second"_s;
        a->store->upsert(c);
        const QString put = u"PUT api/cases/"_s + UuidText::toString(c.id);
        QCOMPARE(m_h.requestLines(u"api/cases/"_s), QStringList{put});
        m_h.release(u"upload"_s);
        QTRY_VERIFY_WITH_TIMEOUT(a->settled(), TestMain::hangGuardMs);

        QCOMPARE(m_h.requestLines(u"api/cases/"_s), (QStringList{put, put}));
        QCOMPARE(findIn(m_h.serverCases(email), c.id)->notes, u"second"_s);
        a->syncNow();
        QCOMPARE(a->find(c.id)->notes, u"second"_s);
        b->syncNow();
        QCOMPARE(b->find(c.id)->notes, u"second"_s);
    }

    // Pushes asked for while a sync runs wait for it: no upload is sent while a fetch is on its way.
    void noUploadDuringAFetch()
    {
        auto a = Computer::signedIn(m_h, email, 0);
        QVERIFY(a);
        QTRY_VERIFY_WITH_TIMEOUT(a->settled(), TestMain::hangGuardMs);
        m_h.clearRequests();
        m_h.hold(u"fetch"_s, u"GET"_s, u"api/cases"_s);
        QCoro::Task<> pass = a->sync->sync();
        QVERIFY(m_h.waitHeld(u"fetch"_s));
        const CourtCase c = newCase(u"А40-21/2025"_s);
        a->store->upsert(c);
        PauseTimer::fireAll();
        // The engine's pending work has had the event loop (twice, with the control round trip) while the
        // fetch is held: an upload it sent now would be in the log.
        QCoreApplication::processEvents();
        QVERIFY(!m_h.requestLines(u"api/cases/"_s).contains(u"PUT api/cases/"_s + UuidText::toString(c.id)));
        m_h.release(u"fetch"_s);
        QCoro::waitFor(pass);
        QTRY_VERIFY_WITH_TIMEOUT(a->settled(), TestMain::hangGuardMs);
        QVERIFY(findIn(m_h.serverCases(email), c.id));
    }

    // An act file that failed to go up keeps its case queued and the status offline; the next pass sends it.
    void failedFileUploadIsRetried()
    {
        auto a = Computer::signedIn(m_h, email, 0);
        QVERIFY(a);
        QTRY_VERIFY_WITH_TIMEOUT(a->settled(), TestMain::hangGuardMs);
        const QByteArray bytes = "%PDF-1.4 ruling of 3 March\n";
        CourtCase c = newCase(u"А40-22/2025"_s);
        c.attachments.append(actFile(u"ruling 3 March.pdf"_s, bytes));

        m_h.rule({{u"method"_s, u"PUT"_s},
                  {u"path"_s, u"api/files/"_s},
                  {u"answer"_s, QJsonObject{{u"status"_s, 507}, {u"body"_s, u"full"_s}}}});
        a->store->upsert(c);
        QTRY_COMPARE_WITH_TIMEOUT(a->sync->status().kind(), Kind::offline, TestMain::hangGuardMs);
        QVERIFY(a->sync->status().message().contains(u"507"_s));
        QVERIFY(a->sync->queue().pendingPut().contains(c.id));
        QVERIFY(!a->sync->queue().uploaded().contains(u"ruling 3 March.pdf"_s));
        QVERIFY(serverFiles().isEmpty());
        a->syncNow(); // still failing: still offline, not "synced"
        QCOMPARE(a->sync->status().kind(), Kind::offline);

        m_h.clearRules();
        a->syncNow();
        QVERIFY(a->settled());
        QCOMPARE(serverFiles().value(u"ruling 3 March.pdf"_s).toObject().value(u"sha256"_s).toString(),
                 sha256(bytes));
        Settings::app().reload();
        QVERIFY(Settings::app()
                    .stringList(CaseQueue::uploadedKey(a->profile.id()))
                    .contains(u"ruling 3 March.pdf"_s));

        // Uploaded once per profile: another case naming the same file does not send it again.
        m_h.clearRequests();
        CourtCase other = newCase(u"А40-23/2025"_s);
        other.attachments.append(c.attachments.first());
        a->store->upsert(other);
        QTRY_VERIFY_WITH_TIMEOUT(a->settled(), TestMain::hangGuardMs);
        QVERIFY(m_h.requestLines(u"api/files/"_s).isEmpty());
    }

    // A file missing from the act folder, or one whose name is not a plain file name, is skipped; the case
    // goes up and leaves the queue.
    void unreadableAttachmentsAreSkipped()
    {
        auto a = Computer::signedIn(m_h, email, 0);
        QVERIFY(a);
        QTRY_VERIFY_WITH_TIMEOUT(a->settled(), TestMain::hangGuardMs);
        m_h.clearRequests();
        CourtCase c = newCase(u"А40-24/2025"_s);
        CaseAttachment missing;
        missing.id = QUuid::createUuid();
        missing.file = u"not here.pdf"_s;
        CaseAttachment outside = missing;
        outside.id = QUuid::createUuid();
        outside.file = u"../settings.json"_s;
        c.attachments = {missing, outside};
        a->store->upsert(c);
        QTRY_VERIFY_WITH_TIMEOUT(a->settled(), TestMain::hangGuardMs);
        QVERIFY(m_h.requestLines(u"api/files/"_s).isEmpty());
        QVERIFY(findIn(m_h.serverCases(email), c.id));
    }

    // Removing the profile while a fetch is on its way: the pass ends without writing anything back.
    void purgeDuringAFetchWritesNothing()
    {
        auto a = Computer::signedIn(m_h, email, 0);
        QVERIFY(a);
        QTRY_VERIFY_WITH_TIMEOUT(a->settled(), TestMain::hangGuardMs);
        const CourtCase remote = newCase(u"only on the server"_s);
        m_h.control(
            "POST", u"/account"_s,
            {{u"email"_s, email},
             {u"cases"_s, QJsonArray{QJsonDocument::fromJson(RecordCoder::encodeCase(remote)).object()}}});
        MatrixTask t = MatrixTask::create(u"file the appeal"_s, Quadrant::doNow);
        a->tasks->add(t);
        QTRY_VERIFY_WITH_TIMEOUT(!m_h.account(email).value(u"tasks"_s).toArray().isEmpty(),
                                 TestMain::hangGuardMs);

        m_h.clearRequests();
        m_h.hold(u"fetch"_s, u"GET"_s, u"api/cases"_s);
        QCoro::Task<> pass = a->sync->sync();
        QVERIFY(m_h.waitHeld(u"fetch"_s));
        const auto caseFile = fileIdentity(a->store->filePath());
        a->sync->purge();
        a->tasks->remove(t.id); // a window still on the removed profile
        m_h.release(u"fetch"_s);
        QCoro::waitFor(pass);
        QTRY_VERIFY_WITH_TIMEOUT(syncQuiet(*a->sync), TestMain::hangGuardMs);

        QVERIFY(!findIn(a->store->cases(), remote.id));
        QCOMPARE(fileIdentity(a->store->filePath()), caseFile);
        const QString id = a->profile.id();
        Settings::app().reload();
        for (const QString &key :
             {CaseQueue::putKey(id), CaseQueue::deleteKey(id), CaseQueue::uploadedKey(id), TaskSync::key(id)})
            QVERIFY2(!Settings::app().contains(key), qPrintable(key));
        QVERIFY(!m_h.requestLines().contains(u"POST api/tasks/sync"_s));
        QCOMPARE(a->sync->status().kind(), Kind::off);
    }

    // Removing the profile while an upload is on its way: its answer changes no setting.
    void purgeDuringAnUploadWritesNothing()
    {
        auto a = Computer::signedIn(m_h, email, 0);
        QVERIFY(a);
        QTRY_VERIFY_WITH_TIMEOUT(a->settled(), TestMain::hangGuardMs);
        m_h.hold(u"upload"_s, u"PUT"_s, u"api/files/"_s);
        CourtCase c = newCase(u"А40-25/2025"_s);
        c.attachments.append(actFile(u"notice.pdf"_s, "notice"));
        a->store->upsert(c);
        QVERIFY(m_h.waitHeld(u"upload"_s));
        a->sync->purge();
        m_h.release(u"upload"_s);
        QTRY_VERIFY_WITH_TIMEOUT(serverFiles().contains(u"notice.pdf"_s), TestMain::hangGuardMs);
        QTRY_VERIFY_WITH_TIMEOUT(syncQuiet(*a->sync), TestMain::hangGuardMs);
        Settings::app().reload();
        QVERIFY(!Settings::app().contains(CaseQueue::uploadedKey(a->profile.id())));
        QVERIFY(!Settings::app().contains(CaseQueue::putKey(a->profile.id())));
        QVERIFY(!m_h.requestLines(u"api/cases/"_s).contains(u"PUT api/cases/"_s + UuidText::toString(c.id)));
    }

    // An engine closed while syncs wait for its pass (a profile closed mid-sync): they still end, so whoever
    // awaits them goes on.
    void syncsEndWhenTheirEngineCloses()
    {
        auto a = Computer::signedIn(m_h, email, 0);
        QVERIFY(a);
        QTRY_VERIFY_WITH_TIMEOUT(a->settled(), TestMain::hangGuardMs);
        m_h.rule(
            {{u"method"_s, u"GET"_s}, {u"path"_s, u"api/cases"_s}, {u"hold"_s, u"fetch"_s}, {u"times"_s, 1}});
        QCoro::Task<> running = a->sync->sync();
        QVERIFY(m_h.control("POST", u"/hold/wait"_s, {{u"hold"_s, u"fetch"_s}}).value(u"ok"_s).toBool());
        QCoro::Task<> waiting = a->sync->sync();
        const std::weak_ptr<CloudClient> client = a->sync->client();
        a->sync.reset();
        QTRY_VERIFY_WITH_TIMEOUT(running.isReady() && waiting.isReady(), TestMain::hangGuardMs);
        m_h.control("POST", u"/hold/release"_s, {{u"hold"_s, u"fetch"_s}});
        QTRY_VERIFY_WITH_TIMEOUT(client.expired(),
                                 TestMain::hangGuardMs); // the pass that held it has ended too
    }
};

PELLANOR_TEST_MAIN(tst_CloudSyncRaces)
#include "tst_CloudSyncRaces.moc"
