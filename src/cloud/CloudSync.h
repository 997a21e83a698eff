#pragma once

#include "CaseQueue.h"
#include "CloudConfig.h"
#include "CloudSyncStatus.h"
#include "IntervalTimer.h"
#include "PauseTimer.h"
#include "SavedProfile.h"

#include <QCoroTask>
#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <coroutine>
#include <memory>

class CaseStore;
class CloudClient;
class CloudError;
class TaskStore;
class TaskSync;

// The sync engine of one online profile. Every change of the case store is queued at once (ids to upload,
// ids to delete) and the queue is kept in the application settings, so nothing typed is lost offline or
// across a restart. A push sends the queue whenever the store changes; a sync pass (every 30 s, at start and
// on request) pushes, fetches the server's list, merges it without losing what the server has not seen yet,
// and then syncs the tasks. One status tells the interface how it went.
//
// Main thread only. Passes never overlap: a push or sync asked for while one runs follows it.
class CloudSync : public QObject
{
    Q_OBJECT
    Q_PROPERTY(CloudSyncStatus status READ status NOTIFY statusChanged)
public:
    using Status = CloudSyncStatus;

    static constexpr int intervalMs = 30'000;
    // How long a request may be out before the line says it is syncing: an edit's own upload that the
    // server answers at once does not make it flicker.
    static constexpr int slowMs = 2'000;
    // The settings key of the time of the profile's last automatic backup.
    static QString backupKey(const QString &profileId);

    // Loads the profile's queue and tombstones and takes over both stores' change callbacks. Does not start.
    CloudSync(SavedProfile profile, CaseStore *store, TaskStore *tasks, QObject *parent = nullptr);
    ~CloudSync() override;

    // A client for the profile's stored token, the 30 s timer and a sync at once; without a token only
    // `needsLogin`; a keychain that cannot be read (locked, missing) `keychain` with its reason, asked again
    // by the timer. The token is read without blocking: the engine is not idle until it is in. On a running
    // engine it replaces the client and the timer; the queues stay.
    void start();
    // The same with a configuration just stored (a sign-in): the client is in place when this returns.
    void start(const CloudConfig &cfg);
    // One full pass: push, fetch, merge, task sync. Returns when a pass begun after the call has ended; does
    // nothing without a client (after a start still reading the token).
    QCoro::Task<> sync();
    // The same pass for a caller that does not wait for it (the timer, "sync now"): nothing is left waiting
    // on the engine. During a start it does nothing: the start syncs once it has the token.
    void requestSync();
    // No timer, no client, `off`. A pass under way ends with the client it took.
    void stop();
    // Ends the server session (its outcome ignored), forgets the token, stops and asks for a sign-in.
    QCoro::Task<> signOut();
    // Stops for good and removes the profile's queue, tombstones and task file. A pass still under way writes
    // nothing after this.
    void purge();

    Status status() const { return m_status; }
    const SavedProfile &profile() const { return m_profile; }
    // The client of the current sign-in (none when stopped); copying a profile and opening a missing act use
    // it.
    std::shared_ptr<CloudClient> client() const { return m_client; }
    const CaseQueue &queue() const { return m_queue; }
    bool isTimerRunning() const { return m_timer.isActive(); }
    // The last start found a token (or could not read the keychain, so it may have one), and no sign-out
    // followed.
    bool signedIn() const { return m_client != nullptr || m_keychainFailed; }
    // No pass and no task sync is under way.
    bool isIdle() const;
    bool isPurged() const { return m_purged; }

Q_SIGNALS:
    void statusChanged();
    // A pass (push or sync) has ended.
    void passEnded();
    // start() has read the token (or was stopped before).
    void startEnded();

private:
    // Suspends a caller of sync() until the next pass has ended.
    struct PassWait
    {
        CloudSync *sync;
        bool await_ready() const noexcept { return false; }
        void await_suspend(std::coroutine_handle<> waiting) { sync->m_waiting.append(waiting); }
        void await_resume() const noexcept {}
    };
    void wakeWaiting();
    static void resumeLater(const QList<std::coroutine_handle<>> &waiting);

    // The case store's change, queued inside the store's assignment and written before anything can merge.
    void changed(const QList<CourtCase> &before, const QList<CourtCase> &after);
    void requestPush();
    QCoro::Task<> readToken(quint64 attempt);
    void startWith(const CloudConfig::Loaded &loaded);
    QCoro::Task<> work();
    QCoro::Task<> syncPass();
    // Sends the queue; answers the pass's last failure. `alone`: not part of a sync pass, so it shows its own
    // outcome.
    QCoro::Task<std::optional<QString>> pushPass(bool alone);
    // One queued case: its act files, then the case itself. Failures land in *lastError.
    QCoro::Task<> upload(std::shared_ptr<CloudClient> client, QUuid id, std::optional<QString> *lastError);
    // The act files owed to the server whose pause is over, sent again.
    QCoro::Task<> payOwed(std::shared_ptr<CloudClient> client, std::optional<QString> *lastError);
    // Forgets the owed files no case of `cases` names any more.
    void dropUnwantedDebts(const QList<CourtCase> &cases);
    Status owedStatus(const QDateTime &at) const;
    // A request of the profile (a pass, a task sync) is out: after slowMs the line says so.
    void outstandingBegan();
    void outstandingMayHaveEnded();
    // Before anything is sent: the queued edits and deletions against the server's current copies, so that
    // neither side's later edit is overwritten.
    void reconcile(const QList<CourtCase> &server, const CloudClient &client,
                   std::optional<QString> *lastError);
    // A queued case whose server copy changed since its base: both joined field by field; the case stays
    // queued with the server copy as its new base unless the server copy already is the result.
    bool joinServerCopy(QList<CourtCase> &list, const CourtCase &serverCopy, const CloudClient &client,
                        std::optional<QString> *lastError);
    // The server refused a case as changed elsewhere: joined with its copy (see joinServerCopy).
    void takeServerCopy(const QUuid &id, const std::optional<CourtCase> &serverCopy,
                        const CloudClient &client, std::optional<QString> *lastError);
    // Writes the queue; a failure is reported to UnsavedChanges, with a retry. False when it failed.
    bool persist();
    // Whether the queue on disk is the one in memory, after one more try; a pass must not send or merge
    // otherwise.
    bool queueWritten();
    // A backup of the profile's cases and tasks in the backups folder, as the local database gets; false when
    // it could not be written.
    bool backUp();
    QString handle(const CloudError &error);
    // The pass failed: `offline` with the message, or the changed certificate handle() saw.
    void fail(const QString &message);
    // Every request of the pass went through.
    void succeed();
    bool failureShown() const;
    void setStatus(const Status &status);
    bool alive() const { return !m_purged; }

    // What the last fetched list was merged with. The same answer merged with the same store and queue
    // again would change nothing: it is then not even decoded. Forgotten whenever the store's list changes.
    struct Merged
    {
        QByteArray digest;
        QSet<QUuid> pendingPut;
        QSet<QUuid> pendingDelete;
    };
    std::optional<Merged> m_merged;
    // The digest of the last merged answer while the store and the queue are as that merge left them, else
    // empty.
    QByteArray mergedDigest() const;
    void rememberMerged(const QByteArray &digest);

    SavedProfile m_profile;
    QPointer<CaseStore> m_store;
    QPointer<TaskStore> m_tasks;
    CaseQueue m_queue;
    TaskSync *m_taskSync = nullptr;
    std::shared_ptr<CloudClient> m_client;
    IntervalTimer m_timer{intervalMs};
    PauseTimer m_slow{slowMs};
    bool m_slowShown = false; // `syncing` shown because a request was slow, not by a sync pass
    Status m_status;
    std::optional<Status> m_certChange; // seen by this pass
    QDateTime m_lastSuccess;            // the end of the last pass with nothing failed

    bool m_working = false;
    bool m_starting = false;
    bool m_keychainFailed = false;
    quint64 m_starts = 0;
    bool m_pushWanted = false;
    quint64 m_syncWanted = 0; // passes asked for
    quint64 m_syncDone = 0;   // passes ended
    QList<std::coroutine_handle<>> m_waiting;
    bool m_purged = false;
};
