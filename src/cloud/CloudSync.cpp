#include "CloudSync.h"

#include "AppPaths.h"
#include "CaseMerge.h"
#include "CaseStore.h"
#include "Clock.h"
#include "CloudClient.h"
#include "CloudConfig.h"
#include "ConflictCopy.h"
#include "L10n.h"
#include "PlainFileName.h"
#include "Settings.h"
#include "TaskStore.h"
#include "TaskSync.h"

#include <QFile>

using namespace Qt::Literals::StringLiterals;

namespace {

// Server answers that mean the session is over: the user must sign in again.
bool endsSession(const CloudError &e)
{
    if (e.kind() != CloudError::Kind::server)
        return false;
    const QString code = e.code();
    return code == "session_expired"_L1 || code == "auth_required"_L1 || code == "account_disabled"_L1;
}

// A deletion of a case the server does not have is done all the same.
bool alreadyGone(const CloudError &e)
{
    return (e.kind() == CloudError::Kind::http && (e.status() == 404 || e.status() == 410)) ||
           (e.kind() == CloudError::Kind::server && e.code() == "not_found"_L1);
}

} // namespace

CloudSync::CloudSync(SavedProfile profile, CaseStore *store, TaskStore *tasks, QObject *parent)
    : QObject(parent), m_profile(std::move(profile)), m_store(store), m_tasks(tasks), m_queue(m_profile.id())
{
    m_timer.setInterval(intervalMs);
    connect(&m_timer, &QTimer::timeout, this, [this] { sync(); });
    m_taskSync = new TaskSync(m_profile.id(), tasks, this);

    const QPointer<CloudSync> self(this);
    if (store) {
        // Inside the store's assignment, before anything else can run: a merge or a quit right after an edit
        // must find the case queued, and the queue on disk.
        store->setOnChange([self](const QList<CourtCase> &before, const QList<CourtCase> &after) {
            if (self)
                self->changed(before, after);
        });
    }
    if (tasks) {
        tasks->setOnChange([self] {
            if (self)
                self->m_taskSync->changed();
        });
    }
}

CloudSync::~CloudSync() = default;

bool CloudSync::isIdle() const
{
    return !m_working && !m_taskSync->isBusy();
}

void CloudSync::setStatus(const Status &status)
{
    if (m_status == status)
        return;
    m_status = status;
    Q_EMIT statusChanged();
}

void CloudSync::start()
{
    if (m_purged)
        return;
    const CloudConfig cfg = CloudConfig::of(m_profile);
    m_timer.stop();
    if (!cfg.isLoggedIn()) {
        m_client.reset();
        m_taskSync->setClient(nullptr);
        setStatus(Status::needsLogin());
        return;
    }
    m_client = CloudClient::create(cfg);
    m_taskSync->setClient(m_client);
    m_timer.start();
    sync();
}

void CloudSync::stop()
{
    m_timer.stop();
    m_client.reset();
    m_taskSync->setClient(nullptr);
    setStatus(Status::off());
}

QCoro::Task<> CloudSync::signOut()
{
    const QPointer<CloudSync> self(this);
    if (const std::shared_ptr<CloudClient> client = m_client) {
        co_await client->post(u"api/logout"_s, QJsonObject(), true); // whatever the answer
        if (!self)
            co_return;
    }
    CloudConfig cfg = CloudConfig::of(m_profile);
    cfg.token.clear();
    (void)cfg.save(); // a token the keychain kept is refused by the server from now on anyway
    stop();
    setStatus(Status::needsLogin());
}

void CloudSync::purge()
{
    stop();
    m_purged = true;
    m_queue.close();
    m_taskSync->close();
    CaseQueue::removeKeys(m_profile.id());
    Settings::app().remove(TaskSync::key(m_profile.id()));
    QFile::remove(AppPaths::container() + u'/' + (m_tasks ? m_tasks->file() : m_profile.taskFile()));
}

void CloudSync::changed(const QList<CourtCase> &before, const QList<CourtCase> &after)
{
    if (m_purged)
        return;
    m_queue.record(before, after);
    persist();
    // The push itself starts from the event loop, once the store's assignment has returned.
    QMetaObject::invokeMethod(this, &CloudSync::requestPush, Qt::QueuedConnection);
}

void CloudSync::persist()
{
    if (!m_purged)
        m_queue.persist();
}

void CloudSync::requestPush()
{
    if (!m_client || m_purged)
        return;
    m_pushWanted = true;
    work();
}

QCoro::Task<> CloudSync::sync()
{
    if (!m_client || m_purged)
        co_return;
    const quint64 ticket = ++m_syncWanted;
    const QPointer<CloudSync> self(this);
    work();
    while (self && m_working && m_syncDone < ticket)
        co_await PassWait{this};
}

void CloudSync::wakeWaiting()
{
    if (m_waiting.isEmpty())
        return;
    // From the event loop, never from inside the pass that ended. An engine destroyed before then leaves its
    // waiters suspended rather than resumed into it.
    QMetaObject::invokeMethod(
        this,
        [waiting = std::exchange(m_waiting, {})] {
            for (std::coroutine_handle<> h : waiting)
                h.resume();
        },
        Qt::QueuedConnection);
}

// The one runner of passes: a push or a sync asked for while a pass runs waits for it, so two uploads of one
// profile never overlap and no fetch is answered while an upload is changing the server.
QCoro::Task<> CloudSync::work()
{
    if (m_working)
        co_return;
    m_working = true;
    const QPointer<CloudSync> self(this);
    while (!m_purged) {
        if (m_syncWanted > m_syncDone) {
            const quint64 upTo = m_syncWanted;
            m_pushWanted = false; // the pass pushes first
            co_await syncPass();
            if (!self)
                co_return;
            m_syncDone = upTo;
        } else if (m_pushWanted) {
            m_pushWanted = false;
            co_await pushPass();
            if (!self)
                co_return;
        } else {
            break;
        }
        Q_EMIT passEnded();
        wakeWaiting();
    }
    m_working = false;
    wakeWaiting();
}

QCoro::Task<> CloudSync::syncPass()
{
    const std::shared_ptr<CloudClient> client = m_client;
    if (!client)
        co_return;
    const QPointer<CloudSync> self(this);
    setStatus(Status::syncing());

    co_await pushPass();
    if (!self || m_purged || m_status.kind() == Status::Kind::needsLogin)
        co_return;

    CloudResult<QList<CourtCase>> fetched = co_await client->fetchCases();
    if (!self || m_purged)
        co_return;
    if (!fetched) {
        const QString message = handle(fetched.error());
        if (m_status.kind() != Status::Kind::needsLogin)
            setStatus(Status::offline(message));
        co_return;
    }

    // On the list as it is now: an edit made while the fetch was under way is queued, so it is kept.
    if (m_store) {
        QList<CourtCase> merged = CaseMerge::merge(m_store->cases(), fetched.value(), m_queue.pendingPut(),
                                                   m_queue.pendingDelete());
        if (merged != m_store->cases())
            m_store->replaceQuietly(std::move(merged));
    }
    if (m_queue.isEmpty())
        setStatus(Status::ok(Clock::now()));

    co_await m_taskSync->sync();
}

QCoro::Task<> CloudSync::pushPass()
{
    const std::shared_ptr<CloudClient> client = m_client;
    if (!client)
        co_return;
    const QPointer<CloudSync> self(this);
    std::optional<QString> lastError;

    const QSet<QUuid> deletions = m_queue.pendingDelete();
    for (const QUuid &id : deletions) {
        CloudResult<void> done = co_await client->deleteCase(id);
        if (!self || m_purged)
            co_return;
        if (done || alreadyGone(done.error()))
            m_queue.dropDelete(id);
        else
            lastError = handle(done.error());
    }

    const QSet<QUuid> uploads = m_queue.pendingPut();
    for (const QUuid &id : uploads) {
        co_await upload(client, id, &lastError);
        if (!self || m_purged)
            co_return;
    }

    persist();
    if (m_status.kind() != Status::Kind::needsLogin)
        setStatus(lastError ? Status::offline(*lastError) : Status::ok(Clock::now()));
}

QCoro::Task<> CloudSync::upload(std::shared_ptr<CloudClient> client, QUuid id,
                                std::optional<QString> *lastError)
{
    const QPointer<CloudSync> self(this);
    const CourtCase *found = m_store ? CaseMerge::find(m_store->cases(), id) : nullptr;
    if (!found) {
        m_queue.dropPut(id); // deleted meanwhile; its deletion is queued
        co_return;
    }
    const CourtCase sent = *found;

    // Act files first, so that a case never names a file the server cannot give. A file missing here is
    // skipped; one that failed to go up keeps the case queued and the pass offline, so it is tried again.
    bool filesPending = false;
    for (const CaseAttachment &a : sent.attachments) {
        if (!a.file || !PlainFileName::isPlain(*a.file) || m_queue.uploaded().contains(*a.file))
            continue;
        QFile file(AppPaths::acts() + u'/' + *a.file);
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QByteArray bytes = file.readAll();
        if (file.error() != QFileDevice::NoError)
            continue;
        file.close();
        CloudResult<void> done = co_await client->putFile(*a.file, bytes);
        if (!self || m_purged)
            co_return;
        if (done) {
            m_queue.addUploaded(*a.file);
        } else {
            filesPending = true;
            *lastError = handle(done.error());
        }
    }

    CloudResult<void> put = co_await client->putCase(sent);
    if (!self || m_purged)
        co_return;
    if (put) {
        // An edit made while this version was on its way must go up too: only the version sent is done.
        const CourtCase *now = m_store ? CaseMerge::find(m_store->cases(), id) : nullptr;
        if (!filesPending && (!now || *now == sent))
            m_queue.dropPut(id);
    } else if (put.error().kind() == CloudError::Kind::conflict) {
        takeServerCopy(id, put.error().serverCopy(), lastError);
    } else {
        *lastError = handle(put.error());
    }
}

void CloudSync::takeServerCopy(const QUuid &id, const std::optional<CourtCase> &serverCopy,
                               std::optional<QString> *lastError)
{
    const CourtCase *local = m_store ? CaseMerge::find(m_store->cases(), id) : nullptr;
    if (local && (!serverCopy || *serverCopy != *local)) {
        // Our version loses; it is kept aside before anything can replace it.
        const CourtCase lost = *local;
        const std::optional<QString> kept = ConflictCopy::write(lost);
        if (!kept) {
            // Not kept: it stays ours and queued, and the next pass tries again.
            *lastError = L(u"cloud.err.conflict"_s);
            return;
        }
        ConflictCopy::announce(lost, kept);
    }
    m_queue.dropPut(id);
    if (serverCopy && m_store) {
        if (auto replaced = CaseMerge::replaceFirst(m_store->cases(), *serverCopy))
            m_store->replaceQuietly(std::move(*replaced));
    }
}

QString CloudSync::handle(const CloudError &error)
{
    if (endsSession(error)) {
        stop();
        setStatus(Status::needsLogin());
    }
    return error.message();
}
