#pragma once

#include "CloudError.h"
#include "MatrixTask.h"
#include "PauseTimer.h"

#include <QCoroTask>
#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QUuid>
#include <memory>

class CloudClient;
class TaskStore;

// The task half of a profile's sync: the whole task list and every deletion tombstone travel in one request,
// 0.7 s after the last change of the task store and after every case sync that fetched; the server's list is
// taken only when nothing changed here while the request was under way. A failure is the caller's to show
// (the engine shows it as the pass's); the next change or the next case sync sends everything again.
//
// Tasks edited here since the list last agreed with the server are first joined, field by field, with what
// the server changed meanwhile (one more request, only then): the server keeps whole tasks, newest first, so
// a task sent as it is would undo another computer's edit of another field.
//
// Main thread only. The engine (CloudSync) owns it and hands it the current client.
class TaskSync : public QObject
{
    Q_OBJECT
public:
    static constexpr int pauseMs = 700;

    // Loads the profile's persisted tombstones into the store, and the list last agreed; installs nothing.
    TaskSync(QString profileId, TaskStore *tasks, QObject *parent = nullptr);

    static QString key(const QString &profileId); // "taskDel:" + id
    static QString
    baseKey(const QString &profileId); // "taskBase:" + id: the list last agreed with the server
    // The tombstones under the key: a map from UUID text to seconds since 1970; any value that is not a
    // number voids the whole map; keys that are not UUIDs are dropped.
    static std::optional<QHash<QUuid, QDateTime>> loadTombstones(const QString &profileId);

    // The local tasks with what the server changed since `base` joined in, field by field: a field only one
    // side changed takes that side's value; one both changed takes the later edit's, and the other side's
    // whole task goes to `lost`. A joined task is stamped just after the server's copy, so that the server
    // takes it. Tasks new on either side, or changed on one side only, stay as they are. `correction` puts
    // local times on the server's time line.
    static QList<MatrixTask> join(const QList<MatrixTask> &local, const QList<MatrixTask> &base,
                                  const QList<MatrixTask> &server, qint64 correction,
                                  QList<MatrixTask> *lost);

    void setClient(std::shared_ptr<CloudClient> client) { m_client = std::move(client); }

    // A change of the task list: the tombstones are written at once and a task sync follows after the pause.
    // A task sync started by the pause and still waiting for the server is abandoned.
    void changed();
    // One task sync; returns at once when there is no client or another one runs. Answers the failure of a
    // request, if one failed.
    QCoro::Task<std::optional<CloudError>> sync();
    // Writes the store's tombstones under "taskDel:" + profile id.
    void persist();

    bool isBusy() const { return m_busy; }
    // The profile is gone: nothing is written, nothing is sent from now on.
    void close();

Q_SIGNALS:
    // A task sync started by the pause failed.
    void failed(const CloudError &error);
    // A task sync has begun (true) or ended (false).
    void busyChanged(bool busy);

private:
    QCoro::Task<std::optional<CloudError>> run(bool fromPause);
    QCoro::Task<> runPaused();
    void setBase(QList<MatrixTask> base);
    void ended();

    QString m_profileId;
    QPointer<TaskStore> m_tasks;
    std::shared_ptr<CloudClient> m_client;
    PauseTimer m_pause{pauseMs};
    bool m_busy = false;
    // Raised by every change, so that a sync started by the pause knows its answer is stale.
    quint64 m_generation = 0;
    // A paused sync found another one under way: that one runs the pause again when it ends.
    bool m_again = false;
    bool m_closed = false;
    // The list last agreed with the server; none before the first sync.
    std::optional<QList<MatrixTask>> m_base;
};
