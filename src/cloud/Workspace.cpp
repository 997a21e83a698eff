/*
 * Opens one profile's stores and, for an online profile, starts a sync engine on them; the local
 * database borrows the shared task store and gets no engine.
 */
#include "Workspace.h"

#include "CaseStore.h"
#include "CloudSync.h"
#include "TaskStore.h"

using namespace Qt::Literals::StringLiterals;

const QString Workspace::localID = u"local"_s;

QString Workspace::caseFile(const std::optional<SavedProfile> &profile)
{
    return profile ? profile->file() : u"cases.json"_s;
}

QString Workspace::taskFile(const QString &caseFile)
{
    // Skips the six characters of "cases_": "cases_ab.json" gives "tasks_ab.json".
    return u"tasks_"_s + caseFile.mid(6);
}

Workspace::Workspace(const std::optional<SavedProfile> &profile, QObject *parent)
    : QObject(parent), m_id(profile ? profile->id() : localID), m_profile(profile),
      m_store(std::make_unique<CaseStore>(caseFile(profile), CaseStore::Opening::inBackground))
{
    if (!m_profile) {
        m_tasks = &TaskStore::shared();
        return;
    }
    m_ownTasks = std::make_unique<TaskStore>(taskFile(caseFile(profile)));
    m_tasks = m_ownTasks.get();
    m_sync = std::make_unique<CloudSync>(*m_profile, m_store.get(), m_tasks);
    // Connected before start(), so a status change during the start is passed on too.
    connect(m_sync.get(), &CloudSync::statusChanged, this, &Workspace::changed);
    m_sync->start();
}

Workspace::~Workspace() = default;
