#pragma once

#include "SavedProfile.h"

#include <QObject>
#include <QString>
#include <memory>
#include <optional>
#include <utility>

class CaseStore;
class CloudSync;
class TaskStore;

// One open profile: the local database ("local") or one online profile, with its case store, its task store
// (the shared default one for the local database) and, online, its sync engine. Windows and sheets never make
// stores of their own; they work on the workspace the manager gives them, so windows on one profile share it.
//
// Opening reads the case file as it is, a big one on a worker (the store is ready once it is decoded): a
// missing or damaged file gives an empty list and is left untouched until the list first changes. A profile's
// sync engine starts at once.
class Workspace : public QObject
{
    Q_OBJECT
public:
    static const QString localID; // "local"

    // Only the workspace manager opens workspaces.
    explicit Workspace(const std::optional<SavedProfile> &profile, QObject *parent = nullptr);
    ~Workspace() override;

    QString id() const { return m_id; }
    const std::optional<SavedProfile> &profile() const { return m_profile; }
    CaseStore &store() const { return *m_store; }
    TaskStore &tasks() const { return *m_tasks; }
    // The sync engine of an online profile; none for the local database.
    CloudSync *sync() const { return m_sync.get(); }

    // True the first time only: the act reviews an earlier quit kept as drafts are offered by one window of
    // the workspace, not by each.
    bool takeReviewDrafts() { return !std::exchange(m_reviewDraftsTaken, true); }

    // "cases.json" for the local database, else the profile's own case file.
    static QString caseFile(const std::optional<SavedProfile> &profile);
    // The task file that goes with a profile's case file: "tasks_" + the case file name after "cases_".
    static QString taskFile(const QString &caseFile);

Q_SIGNALS:
    // Whenever the sync engine's status changes, so whatever shows the workspace follows it.
    void changed();

private:
    QString m_id;
    std::optional<SavedProfile> m_profile;
    // Declared in this order so that the engine goes before the stores it works on.
    std::unique_ptr<CaseStore> m_store;
    std::unique_ptr<TaskStore> m_ownTasks;
    TaskStore *m_tasks = nullptr;
    std::unique_ptr<CloudSync> m_sync;
    bool m_reviewDraftsTaken = false;
};
