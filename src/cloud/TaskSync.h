#pragma once

#include <QCoroTask>
#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QUuid>
#include <memory>

class CloudClient;
class TaskStore;

// The task half of a profile's sync: the whole task list and every deletion tombstone travel in one request,
// 0.7 s after the last change of the task store and after every case sync that fetched; the server's list is
// taken only when nothing changed here while the request was under way. Failures are silent: the next change
// or the next case sync sends everything again.
//
// Main thread only. The engine (CloudSync) owns it and hands it the current client.
class TaskSync : public QObject
{
    Q_OBJECT
public:
    static constexpr int pauseMs = 700;

    // Loads the profile's persisted tombstones into the store; installs nothing.
    TaskSync(QString profileId, TaskStore *tasks, QObject *parent = nullptr);

    static QString key(const QString &profileId); // "taskDel:" + id
    // The tombstones under the key: a map from UUID text to seconds since 1970; any value that is not a
    // number voids the whole map; keys that are not UUIDs are dropped.
    static std::optional<QHash<QUuid, QDateTime>> loadTombstones(const QString &profileId);

    void setClient(std::shared_ptr<CloudClient> client) { m_client = std::move(client); }

    // A change of the task list: the tombstones are written at once and a task sync follows after the pause.
    // A task sync started by the pause and still waiting for the server is abandoned.
    void changed();
    // One task sync; returns at once when there is no client or another one runs.
    QCoro::Task<> sync();
    // Writes the store's tombstones under "taskDel:" + profile id.
    void persist();

    bool isBusy() const { return m_busy; }
    // The profile is gone: nothing is written, nothing is sent from now on.
    void close();

private:
    QCoro::Task<> run(bool fromPause);

    QString m_profileId;
    QPointer<TaskStore> m_tasks;
    std::shared_ptr<CloudClient> m_client;
    QTimer m_pause;
    bool m_busy = false;
    // Raised by every change, so that a sync started by the pause knows its answer is stale.
    quint64 m_generation = 0;
    // A paused sync found another one under way: that one runs the pause again when it ends.
    bool m_again = false;
    bool m_closed = false;
};
