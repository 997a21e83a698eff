#include "CloudSync.h"

#include "AppPaths.h"
#include "BackupBundle.h"
#include "CaseMerge.h"
#include "CaseStore.h"
#include "Clock.h"
#include "CloudClient.h"
#include "CloudConfig.h"
#include "ConflictCopy.h"
#include "FileStore.h"
#include "IsoDate.h"
#include "L10n.h"
#include "PlainFileName.h"
#include "ServerCaseList.h"
#include "Settings.h"
#include "TaskStore.h"
#include "TaskSync.h"
#include "Toasts.h"
#include "UnsavedChanges.h"

#include <QCoreApplication>
#include <QCoroSignal>
#include <QDBusConnection>
#include <QDBusServiceWatcher>
#include <QFile>
#include <QFileInfo>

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

// How the server refused an act file. Some refusals may pass later (the server refused it this time, was
// busy with it, asked for a pause): the file goes again after a growing pause. Others stand for this file as
// it is (too large, a name or kind the server does not take): it goes again only with its case's next change.
// Either way it stays owed, and the line says so. The account's own refusals (401, 403, a session code) and
// faults of the server or the network are neither: they fail the pass and go again with the next one.
enum class Refusal
{
    none,
    mayPass,
    forGood
};

Refusal refusalOf(const CloudError &e)
{
    if (e.kind() == CloudError::Kind::http) {
        switch (e.status()) {
        case 400:
        case 404:
        case 408:
        case 409:
        case 423:
        case 425:
        case 429:
            return Refusal::mayPass;
        case 401:
        case 403:
            return Refusal::none;
        default:
            return e.status() >= 400 && e.status() <= 499 ? Refusal::forGood : Refusal::none;
        }
    }
    if (e.kind() != CloudError::Kind::server || endsSession(e) || e.code() == "server_error"_L1)
        return Refusal::none;
    if (e.code() == "too_large"_L1 || e.code() == "bad_name"_L1 || e.code() == "bad_content_type"_L1)
        return Refusal::forGood;
    return Refusal::mayPass;
}

qint64 skewOf(const CloudClient &client)
{
    return client.clockCorrection();
}

QDateTime onServerClock(const QDateTime &local, const CloudClient &client)
{
    return local.addSecs(skewOf(client));
}

std::optional<QDateTime> lastBackup(const QString &profileId)
{
    const QJsonValue v = Settings::app().value(CloudSync::backupKey(profileId));
    return v.isString() ? IsoDate::parse(v.toString()) : std::nullopt;
}

void tell(const QString &key, const CourtCase &c)
{
    const QString which = c.number.isEmpty() ? c.title : c.number;
    Toasts::shared().show(which.isEmpty() ? L(key) : L(key) + u'\n' + which);
}

} // namespace

QString CloudSync::backupKey(const QString &profileId)
{
    return u"lastBackup:"_s + profileId;
}

CloudSync::CloudSync(SavedProfile profile, CaseStore *store, TaskStore *tasks, QObject *parent)
    : QObject(parent), m_profile(std::move(profile)), m_store(store), m_tasks(tasks), m_queue(m_profile.id())
{
    connect(&m_timer, &IntervalTimer::timeout, this, [this] {
        if (m_keychainFailed && !m_client)
            start();
        else
            requestSync();
    });
    m_taskSync = new TaskSync(m_profile.id(), tasks, this);
    connect(m_taskSync, &TaskSync::busyChanged, this, [this](bool busy) {
        if (busy)
            outstandingBegan();
        else
            outstandingMayHaveEnded();
    });
    connect(&m_slow, &PauseTimer::timeout, this, [this] {
        if ((m_working || m_taskSync->isBusy()) && m_status.kind() == Status::Kind::ok) {
            m_slowShown = true;
            setStatus(Status::syncing());
        }
    });
    // A keyring that could not answer is asked again as soon as its service is back on the bus, not only at
    // the next pass.
    auto *keyring = new QDBusServiceWatcher(u"org.freedesktop.secrets"_s, QDBusConnection::sessionBus(),
                                            QDBusServiceWatcher::WatchForRegistration, this);
    connect(keyring, &QDBusServiceWatcher::serviceRegistered, this, [this] {
        if (m_keychainFailed && !m_client && !m_starting)
            start();
    });
    // A task sync of its own (after a task edit) that failed: shown like a failed pass, unless a pass runs,
    // which reports for itself.
    connect(m_taskSync, &TaskSync::failed, this, [this](const CloudError &error) {
        const QString message = handle(error);
        if (m_client && !m_working)
            fail(message);
    });

    const QPointer<CloudSync> self(this);
    if (store) {
        connect(store, &CaseStore::casesChanged, this, [this] { m_merged.reset(); });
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

CloudSync::~CloudSync()
{
    // Callers still waiting for a pass go on once this engine is gone: they find it gone and end, so whoever
    // awaits them goes on too and their frames are freed.
    resumeLater(std::exchange(m_waiting, {}));
}

bool CloudSync::isIdle() const
{
    return !m_starting && !m_working && !m_taskSync->isBusy();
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
    m_timer.stop();
    m_starting = true;
    readToken(++m_starts);
}

// The token is read without holding the main thread: the keychain may be waiting for its unlock prompt.
QCoro::Task<> CloudSync::readToken(quint64 attempt)
{
    const QPointer<CloudSync> self(this);
    const CloudConfig::Loaded loaded = co_await CloudConfig::load(m_profile);
    if (!self || attempt != m_starts || m_purged)
        co_return; // stopped, or started again, meanwhile
    startWith(loaded);
}

void CloudSync::start(const CloudConfig &cfg)
{
    if (m_purged)
        return;
    m_timer.stop();
    ++m_starts; // a start still reading the keychain ends there
    startWith(CloudConfig::Loaded{cfg, QString()});
}

void CloudSync::startWith(const CloudConfig::Loaded &loaded)
{
    if (std::exchange(m_starting, false))
        Q_EMIT startEnded();
    m_keychainFailed = !loaded.error.isEmpty();
    if (m_keychainFailed) {
        // Not signed out: the token may be there once the keyring is unlocked, so the timer asks again.
        m_client.reset();
        m_taskSync->setClient(nullptr);
        m_timer.start();
        setStatus(Status::keychain(loaded.error));
        return;
    }
    if (!loaded.cfg.isLoggedIn()) {
        m_client.reset();
        m_taskSync->setClient(nullptr);
        setStatus(Status::needsLogin());
        return;
    }
    m_client = CloudClient::create(loaded.cfg);
    m_taskSync->setClient(m_client);
    m_timer.start();
    requestSync();
}

void CloudSync::stop()
{
    ++m_starts; // a start still reading the keychain ends there
    m_keychainFailed = false;
    if (std::exchange(m_starting, false))
        Q_EMIT startEnded();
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
    stop();
    setStatus(Status::needsLogin());
    // A token the keychain kept is refused by the server from now on anyway.
    const CloudConfig signedOut{m_profile.url, m_profile.email, QString(),
                                Settings::app().string(CloudConfig::pinKey(m_profile.url))};
    [[maybe_unused]] const std::optional<QString> failed = co_await CloudConfig::store(signedOut);
}

void CloudSync::purge()
{
    stop();
    m_purged = true;
    UnsavedChanges::shared().saved(this); // a gone profile has nothing left to write
    m_queue.close();
    m_taskSync->close();
    CaseQueue::removeKeys(m_profile.id());
    Settings::app().remove(backupKey(m_profile.id()));
    Settings::app().remove(TaskSync::key(m_profile.id()));
    Settings::app().remove(TaskSync::baseKey(m_profile.id()));
    QFile::remove(AppPaths::container() + u'/' + (m_tasks ? m_tasks->file() : m_profile.taskFile()));
}

void CloudSync::changed(const QList<CourtCase> &before, const QList<CourtCase> &after)
{
    if (m_purged)
        return;
    m_queue.record(before, after);
    persist();
    dropUnwantedDebts(after); // an act taken off its case is no longer owed
    // The push itself starts from the event loop, once the store's assignment has returned.
    QMetaObject::invokeMethod(this, &CloudSync::requestPush, Qt::QueuedConnection);
}

bool CloudSync::persist()
{
    if (m_purged)
        return true;
    const bool ok = m_queue.persist();
    // Told and tried again like a store's failed save: with the next change, and before the application
    // quits.
    if (ok)
        UnsavedChanges::shared().saved(this);
    else
        UnsavedChanges::shared().failed(this, QFileInfo(Settings::app().filePath()).fileName(),
                                        Settings::app().saveError(), [this] { return persist(); });
    return ok;
}

bool CloudSync::queueWritten()
{
    if (!m_queue.needsPersist() || persist())
        return true;
    // Sent or merged, a queue that is not on disk would be answered by the server's copy after a restart.
    fail(Settings::app().saveError());
    return false;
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
    const QPointer<CloudSync> self(this);
    while (self && m_starting)
        co_await qCoro(this, &CloudSync::startEnded);
    if (!self || !m_client || m_purged)
        co_return;
    requestSync();
    const quint64 ticket = m_syncWanted;
    while (self && m_working && m_syncDone < ticket)
        co_await PassWait{this};
}

void CloudSync::requestSync()
{
    if (m_starting || !m_client || m_purged)
        return;
    ++m_syncWanted;
    work();
}

void CloudSync::wakeWaiting()
{
    resumeLater(std::exchange(m_waiting, {}));
}

void CloudSync::resumeLater(const QList<std::coroutine_handle<>> &waiting)
{
    if (waiting.isEmpty())
        return;
    // From the event loop, never from inside the pass that ended or the destructor; and without this engine
    // as the context, so that its end does not drop them: each checks whether the engine is still there.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [waiting] {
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
    outstandingBegan();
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
            co_await pushPass(true);
            if (!self)
                co_return;
        } else {
            break;
        }
        Q_EMIT passEnded();
        wakeWaiting();
    }
    m_working = false;
    outstandingMayHaveEnded();
    wakeWaiting();
}

void CloudSync::outstandingBegan()
{
    if (!m_slow.isActive())
        m_slow.start();
}

void CloudSync::outstandingMayHaveEnded()
{
    if (m_working || m_taskSync->isBusy())
        return;
    m_slow.stop();
    if (!std::exchange(m_slowShown, false))
        return;
    // After the ending work has reported: a task sync's failure comes just after it ends.
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (m_status.kind() == Status::Kind::syncing && !m_working && !m_taskSync->isBusy())
                succeed();
        },
        Qt::QueuedConnection);
}

QByteArray CloudSync::mergedDigest() const
{
    if (!m_merged || m_merged->pendingPut != m_queue.pendingPut() ||
        m_merged->pendingDelete != m_queue.pendingDelete())
        return {};
    return m_merged->digest;
}

void CloudSync::rememberMerged(const QByteArray &digest)
{
    m_merged = Merged{digest, m_queue.pendingPut(), m_queue.pendingDelete()};
}

QCoro::Task<> CloudSync::syncPass()
{
    const std::shared_ptr<CloudClient> client = m_client;
    if (!client)
        co_return;
    const QPointer<CloudSync> self(this);
    // What is shown is the outcome of the last finished pass: a failure stays until a pass succeeds (a retry
    // against a changed certificate keeps showing it, so the user's check is not interrupted). Only after a
    // success, or before any pass, does a running pass show as syncing.
    if (!failureShown())
        setStatus(Status::syncing());

    const std::optional<QString> pushError = co_await pushPass(false);
    if (!self || m_purged || m_status.kind() == Status::Kind::needsLogin || !queueWritten())
        co_return;

    const QByteArray known = mergedDigest();
    CloudResult<ServerCaseList::Answer> fetched = co_await ServerCaseList::fetch(client, known);
    if (!self || m_purged)
        co_return;
    if (!fetched) {
        fail(handle(fetched.error()));
        co_return;
    }

    // On the list as it is now: an edit made while the fetch was under way is queued, so it is kept. An
    // unchanged answer brings nothing new from the server; what changed here meanwhile is queued and goes up.
    if (m_store && !fetched->unchanged) {
        if (!queueWritten())
            co_return;
        QList<CourtCase> merged =
            CaseMerge::merge(m_store->cases(), fetched->cases, m_queue.pendingPut(), m_queue.pendingDelete());
        if (merged != m_store->cases()) {
            // An answer that takes away most of the cases at once (an emptied or cut-off list) is applied
            // only once what it replaces is kept in a backup.
            if (CaseMerge::removed(m_store->cases(), merged) * 2 > m_store->cases().size() && !backUp()) {
                fail(L(u"backup.fail"_s));
                co_return;
            }
            // A case deleted here that another computer changed afterwards comes back with that change: the
            // user is told here too, whichever computer's pass noticed it first.
            if (!m_queue.sentDeletions().isEmpty()) {
                QSet<QUuid> had;
                for (const CourtCase &c : m_store->cases())
                    had.insert(c.id);
                for (const CourtCase &c : merged)
                    if (!had.contains(c.id) && m_queue.takeSentDeletion(c.id))
                        tell(u"cloud.deleteKept"_s, c);
            }
            m_store->replaceQuietly(std::move(merged));
            persist();
        }
        rememberMerged(fetched->digest);
        ServerCaseList::dispose(std::move(fetched.value().cases));
    }
    if (m_store) {
        if (TaskStore::backupDue(lastBackup(m_profile.id()), Clock::now()) && !m_store->cases().isEmpty())
            (void)backUp(); // a failure is tried again at the next pass
    }

    const std::optional<CloudError> taskError = co_await m_taskSync->sync();
    if (!self || m_purged)
        co_return;
    // Synced only when every request of the pass went through: cases, act files and tasks.
    if (pushError)
        fail(*pushError);
    else if (taskError)
        fail(handle(*taskError));
    else
        succeed();
}

QCoro::Task<std::optional<QString>> CloudSync::pushPass(bool alone)
{
    const std::shared_ptr<CloudClient> client = m_client;
    if (!client)
        co_return std::nullopt;
    const QPointer<CloudSync> self(this);
    std::optional<QString> lastError;
    m_certChange.reset();
    if (!queueWritten())
        co_return Settings::app().saveError();

    // Edits and deletions of cases the server had are checked against its current copies first.
    bool check = !m_queue.pendingDelete().isEmpty();
    for (const QUuid &id : m_queue.pendingPut())
        check = check || m_queue.hasBase(id);
    if (check) {
        CloudResult<ServerCaseList::Answer> current = co_await ServerCaseList::fetch(client);
        if (!self || m_purged)
            co_return std::nullopt;
        if (!current) {
            const QString message = handle(current.error());
            if (alone)
                fail(message);
            co_return message;
        }
        reconcile(current->cases, *client, &lastError);
    }

    const QSet<QUuid> deletions = m_queue.pendingDelete();
    for (const QUuid &id : deletions) {
        CloudResult<void> done = co_await client->deleteCase(id);
        if (!self || m_purged)
            co_return std::nullopt;
        if (done || alreadyGone(done.error())) {
            m_queue.dropDelete(id);
            m_queue.addSentDeletion(id);
        } else {
            lastError = handle(done.error());
        }
    }

    const QSet<QUuid> uploads = m_queue.pendingPut();
    for (const QUuid &id : uploads) {
        co_await upload(client, id, &lastError);
        if (!self || m_purged)
            co_return std::nullopt;
    }
    co_await payOwed(client, &lastError);
    if (!self || m_purged)
        co_return std::nullopt;

    persist();
    if (!alone)
        co_return lastError; // the sync pass goes on and reports for the whole
    // A push of its own reports a failure at once; its success clears no failure of the last pass, which
    // the next pass decides on.
    if (lastError)
        fail(*lastError);
    else if (m_status.kind() == Status::Kind::ok || m_status.kind() == Status::Kind::syncing ||
             m_status.kind() == Status::Kind::filesOwed)
        succeed();
    co_return lastError;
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
    // skipped; one that failed to go up keeps the case queued and the pass offline, so it is tried again; one
    // the server refused is owed, and goes again after its pause.
    bool filesPending = false;
    for (const CaseAttachment &a : sent.attachments) {
        if (!a.file || !PlainFileName::isPlain(*a.file) || m_queue.uploaded().contains(*a.file))
            continue;
        // One that may pass later goes with the debts once its pause is over; one refused as it is, with this
        // change of its case.
        const auto owed = m_queue.owedFiles().constFind(*a.file);
        if (owed != m_queue.owedFiles().cend() && !owed->refused)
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
            m_queue.settle(*a.file);
        } else if (const Refusal refusal = refusalOf(done.error()); refusal != Refusal::none) {
            // The case goes on without it; the file stays owed and the line says so until it is up.
            const bool first = !m_queue.owedFiles().contains(*a.file);
            m_queue.owe(*a.file, a.name, handle(done.error()), refusal == Refusal::forGood);
            if (first)
                Toasts::shared().show(
                    L(u"cloud.err.fileRefused"_s).replace(u"%@"_s, a.name.isEmpty() ? *a.file : a.name));
        } else {
            filesPending = true;
            *lastError = handle(done.error());
        }
    }

    // Stamped on the server's time line, so that the server and other computers order edits truly.
    CourtCase wire = sent;
    wire.updated = onServerClock(sent.updated, *client);
    CloudResult<void> put = co_await client->putCase(wire);
    if (!self || m_purged)
        co_return;
    if (put) {
        // An edit made while this version was on its way must go up too: only the version sent is done.
        const CourtCase *now = m_store ? CaseMerge::find(m_store->cases(), id) : nullptr;
        if (!filesPending && (!now || *now == sent))
            m_queue.dropPut(id);
        else
            m_queue.setBase(id, sent); // the server holds this version now: a later edit starts from it
    } else if (put.error().kind() == CloudError::Kind::conflict) {
        takeServerCopy(id, put.error().serverCopy(), *client, lastError);
    } else {
        *lastError = handle(put.error());
    }
}

QCoro::Task<> CloudSync::payOwed(std::shared_ptr<CloudClient> client, std::optional<QString> *lastError)
{
    if (m_store)
        dropUnwantedDebts(m_store->cases());
    const QPointer<CloudSync> self(this);
    const QDateTime now = Clock::now();
    const QHash<QString, CaseQueue::OwedFile> owed = m_queue.owedFiles();
    for (auto it = owed.cbegin(); it != owed.cend(); ++it) {
        const QString &name = it.key();
        if (it->refused || (it->next.isValid() && it->next > now) || !m_queue.owedFiles().contains(name))
            continue;
        QFile file(AppPaths::acts() + u'/' + name);
        QByteArray bytes;
        if (file.open(QIODevice::ReadOnly))
            bytes = file.readAll();
        if (!file.isOpen() || file.error() != QFileDevice::NoError) {
            m_queue.settle(name); // gone here too: there is nothing left to send
            continue;
        }
        file.close();
        CloudResult<void> done = co_await client->putFile(name, bytes);
        if (!self || m_purged)
            co_return;
        if (done) {
            m_queue.addUploaded(name);
            m_queue.settle(name);
        } else if (const Refusal refusal = refusalOf(done.error()); refusal != Refusal::none) {
            if (m_queue.owedFiles().contains(name))
                m_queue.owe(name, it->shown, handle(done.error()), refusal == Refusal::forGood);
        } else {
            *lastError = handle(done.error());
        }
    }
}

void CloudSync::dropUnwantedDebts(const QList<CourtCase> &cases)
{
    if (m_queue.owedFiles().isEmpty())
        return;
    QSet<QString> named;
    for (const CourtCase &c : cases)
        for (const CaseAttachment &a : c.attachments)
            if (a.file)
                named.insert(*a.file);
    bool dropped = false;
    const QList<QString> owed = m_queue.owedFiles().keys();
    for (const QString &name : owed)
        if (!named.contains(name))
            dropped = m_queue.settle(name) || dropped;
    if (dropped && m_status.kind() == Status::Kind::filesOwed)
        setStatus(m_queue.owedFiles().isEmpty() ? Status::ok(m_status.at()) : owedStatus(m_status.at()));
}

CloudSync::Status CloudSync::owedStatus(const QDateTime &at) const
{
    QStringList lines;
    for (auto it = m_queue.owedFiles().cbegin(); it != m_queue.owedFiles().cend(); ++it)
        lines.append(it->shown + u": "_s + it->reason);
    lines.sort();
    return Status::filesOwed(int(lines.size()), lines.join(u'\n'), at);
}

void CloudSync::reconcile(const QList<CourtCase> &server, const CloudClient &client,
                          std::optional<QString> *lastError)
{
    if (!m_store)
        return;
    QHash<QUuid, const CourtCase *> onServer;
    onServer.reserve(server.size());
    for (const CourtCase &c : server)
        onServer.insert(c.id, &c);
    QList<CourtCase> list = m_store->cases();
    bool changed = false;

    const QSet<QUuid> deletions = m_queue.pendingDelete();
    for (const QUuid &id : deletions) {
        const std::optional<CourtCase> base = m_queue.base(id);
        const CourtCase *current = onServer.value(id);
        if (!base || !current || CaseMerge::sameContent(*current, *base))
            continue;
        const QDateTime deletedAt = onServerClock(m_queue.deletedAt(id).value_or(Clock::now()), client);
        if (current->updated <= deletedAt)
            continue;
        // Changed on another computer after it was deleted here: the case stays, with that edit.
        m_queue.dropDelete(id);
        list.append(*current);
        changed = true;
        tell(u"cloud.deleteKept"_s, *current);
    }

    const QSet<QUuid> uploads = m_queue.pendingPut();
    for (const QUuid &id : uploads) {
        if (!m_queue.hasBase(id) || !CaseMerge::find(list, id))
            continue;
        const CourtCase *current = onServer.value(id);
        if (!current) {
            // Deleted on another computer while edited here: the edit keeps the case, sent as a new one.
            m_queue.setBase(id, std::nullopt);
            tell(u"cloud.editKept"_s, *CaseMerge::find(list, id));
            continue;
        }
        if (CaseMerge::sameContent(*current, *m_queue.base(id)))
            continue;
        changed = joinServerCopy(list, *current, client, lastError) || changed;
    }
    if (changed)
        m_store->replaceQuietly(std::move(list));
    persist();
}

bool CloudSync::joinServerCopy(QList<CourtCase> &list, const CourtCase &serverCopy, const CloudClient &client,
                               std::optional<QString> *lastError)
{
    const QUuid id = serverCopy.id;
    const auto at = std::find_if(list.begin(), list.end(), [&](const CourtCase &c) { return c.id == id; });
    if (at == list.end())
        return false;
    const CourtCase local = *at;
    CaseMerge::ThreeWay joined = CaseMerge::threeWay(
        m_queue.base(id), local, serverCopy, onServerClock(local.updated, client), serverCopy.updated);
    if (joined.lost) {
        // The losing side's version is kept aside before anything replaces it.
        const std::optional<QString> kept = ConflictCopy::write(*joined.lost);
        if (!kept) {
            // Not kept: ours stays as it is and queued, and the next pass tries again.
            *lastError = L(u"cloud.err.conflict"_s);
            return false;
        }
        ConflictCopy::announce(*joined.lost, kept);
    }
    if (CaseMerge::sameContent(joined.merged, serverCopy)) {
        *at = serverCopy;
        m_queue.dropPut(id);
    } else {
        // Later than the server copy on its own time line, so that the server takes it.
        joined.merged.updated = std::max(local.updated, serverCopy.updated.addSecs(-skewOf(client)));
        *at = joined.merged;
        m_queue.setBase(id, serverCopy);
    }
    return true;
}

void CloudSync::takeServerCopy(const QUuid &id, const std::optional<CourtCase> &serverCopy,
                               const CloudClient &client, std::optional<QString> *lastError)
{
    if (!m_store)
        return;
    if (!serverCopy) {
        // Nothing to join: ours is kept aside and the next merge takes the server's version from its list.
        if (const CourtCase *local = CaseMerge::find(m_store->cases(), id)) {
            const CourtCase lost = *local;
            const std::optional<QString> kept = ConflictCopy::write(lost);
            if (!kept) {
                *lastError = L(u"cloud.err.conflict"_s);
                return;
            }
            ConflictCopy::announce(lost, kept);
        }
        m_queue.dropPut(id);
        return;
    }
    QList<CourtCase> list = m_store->cases();
    if (serverCopy->id != id || !joinServerCopy(list, *serverCopy, client, lastError))
        return;
    m_store->replaceQuietly(std::move(list)); // the joined version stays queued for the next pass
}

bool CloudSync::backUp()
{
    if (!m_store)
        return false;
    BackupBundle bundle;
    bundle.cases = m_store->cases();
    if (m_tasks)
        bundle.tasks = m_tasks->tasks();
    // Named like the local database's backups, so the list sorts them by time; the profile's file tells
    // whose.
    const QString name = u"backup_"_s + Clock::localNow().toString(u"yyyy-MM-dd_HH-mm-ss"_s) + u'_' +
                         QFileInfo(m_store->file()).completeBaseName() + u".json"_s;
    if (!FileStore::writeAtomically(TaskStore::backupDir() + u'/' + name, bundle.encode()))
        return false;
    Settings::app().setValue(backupKey(m_profile.id()), QString::fromLatin1(IsoDate::format(Clock::now())));
    return true;
}

QString CloudSync::handle(const CloudError &error)
{
    if (endsSession(error)) {
        stop();
        setStatus(Status::needsLogin());
    }
    if (error.kind() == CloudError::Kind::certChanged)
        m_certChange = Status::certChanged(
            CloudConfig::normalize(Settings::app().string(CloudConfig::pinKey(m_profile.url))),
            error.fingerprint());
    return error.message();
}

void CloudSync::fail(const QString &message)
{
    if (m_status.kind() == Status::Kind::needsLogin || !m_client)
        return;
    // A server refused for its certificate is shown as such, with both fingerprints, until the user decides.
    setStatus(m_certChange ? *m_certChange : Status::offline(message, m_lastSuccess));
}

void CloudSync::succeed()
{
    if (m_status.kind() == Status::Kind::needsLogin || !m_client)
        return;
    m_lastSuccess = Clock::now();
    setStatus(m_queue.owedFiles().isEmpty() ? Status::ok(m_lastSuccess) : owedStatus(m_lastSuccess));
}

bool CloudSync::failureShown() const
{
    return m_status.kind() == Status::Kind::offline || m_status.kind() == Status::Kind::certChanged ||
           m_status.kind() == Status::Kind::filesOwed;
}
