#include "WorkspaceManager.h"

#include "CaseStore.h"
#include "FileStore.h"
#include "L10n.h"
#include "Migration.h"
#include "Notifier.h"
#include "Profiles.h"
#include "TaskStore.h"
#include "WidgetReload.h"

#include <QSet>

using namespace Qt::Literals::StringLiterals;

namespace {
// The manager whose hooks the case store holds; they go with it.
WorkspaceManager *g_hooked = nullptr;
} // namespace

WorkspaceManager &WorkspaceManager::shared()
{
    // A plain pointer rather than a function-local static: start-up may lead back here (the default task
    // store's first backup asks the local workspace for its cases), and that must find the manager, not
    // re-enter its construction.
    static WorkspaceManager *manager = nullptr;
    if (!manager)
        manager = new WorkspaceManager(&Notifier::shared());
    return *manager;
}

WorkspaceManager::WorkspaceManager(Notifier *notifier, QObject *parent)
    : QObject(parent), m_notifier(notifier)
{
    m_notifyWork.setSingleShot(true);
    m_notifyWork.setInterval(notifyDelayMs);
    connect(&m_notifyWork, &QTimer::timeout, this, &WorkspaceManager::runNotificationPass);

    Migration::v3();
    Migration::toDomain();
    m_profiles = Profiles::all();
    publishFiles();

    g_hooked = this;
    CaseStore::setLocalProvider([this] { return workspace(Workspace::localID)->store().cases(); });
    CaseStore::setLocalReplacer(
        [this](const QList<CourtCase> &cases) { workspace(Workspace::localID)->store().setCases(cases); });
    CaseStore::setLocalStore([this] { return &workspace(Workspace::localID)->store(); });
}

WorkspaceManager::~WorkspaceManager()
{
    if (g_hooked == this) {
        CaseStore::setLocalProvider({});
        CaseStore::setLocalReplacer({});
        CaseStore::setLocalStore({});
        g_hooked = nullptr;
    }
}

void WorkspaceManager::setProfiles(QList<SavedProfile> profiles)
{
    if (profiles == m_profiles)
        return;
    m_profiles = std::move(profiles);
    Q_EMIT profilesChanged();
}

QStringList WorkspaceManager::allIDs() const
{
    QStringList ids{Workspace::localID};
    for (const SavedProfile &p : m_profiles)
        ids.append(p.id());
    return ids;
}

std::shared_ptr<Workspace> WorkspaceManager::workspace(const QString &requested)
{
    const QString id = allIDs().contains(requested) ? requested : Workspace::localID;
    if (auto open = openWorkspace(id))
        return open;
    if (id == Workspace::localID) {
        // The default task store's first use may make the daily backup, which asks for this very workspace's
        // cases: let that happen first, so that it and this call end with one and the same workspace.
        TaskStore::shared();
        if (auto open = openWorkspace(id))
            return open;
    }

    std::optional<SavedProfile> profile;
    for (const SavedProfile &p : m_profiles)
        if (p.id() == id) {
            profile = p;
            break;
        }
    auto ws = std::make_shared<Workspace>(profile);
    const auto [slot, added] = m_cache.emplace(id, ws);
    if (!added)
        return slot->second; // opened meanwhile by a call its opening led to: one workspace per id
    m_fileCases.erase(ws->store().file()); // its store holds the list from now on
    // Signals arrive only for later changes, never for the list the store opened with.
    connect(&ws->store(), &CaseStore::casesChanged, this, &WorkspaceManager::scheduleNotifications);
    return ws;
}

std::shared_ptr<Workspace> WorkspaceManager::openWorkspace(const QString &id) const
{
    const auto it = m_cache.find(id);
    return it == m_cache.end() ? nullptr : it->second;
}

std::shared_ptr<Workspace> WorkspaceManager::evict(const QString &id)
{
    const auto it = m_cache.find(id);
    if (it == m_cache.end())
        return nullptr;
    std::shared_ptr<Workspace> ws = std::move(it->second);
    m_cache.erase(it);
    return ws;
}

QString WorkspaceManager::subtitle(const QString &id) const
{
    for (const SavedProfile &p : m_profiles)
        if (p.id() == id)
            return p.host();
    return L(u"prof.thisMac"_s);
}

QList<CourtCase> WorkspaceManager::allCases() const
{
    QList<CourtCase> out;
    QSet<QUuid> seen;
    const auto take = [&](const QList<CourtCase> &cases) {
        for (const CourtCase &c : cases)
            if (!seen.contains(c.id)) {
                seen.insert(c.id);
                out.append(c);
            }
    };
    take(openWorkspace(Workspace::localID) ? openWorkspace(Workspace::localID)->store().cases()
                                           : casesOfFile(Workspace::caseFile(std::nullopt)));
    for (const SavedProfile &p : m_profiles) {
        if (const auto open = openWorkspace(p.id()))
            take(open->store().cases());
        else
            take(casesOfFile(Workspace::caseFile(p)));
    }
    return out;
}

QList<CourtCase> WorkspaceManager::casesOfFile(const QString &file) const
{
    // Every reminder pass reads the files of the profiles that are not open; decoding tens of thousands of
    // cases each time would stall the interface for nothing when the file is as it was.
    const auto stamp = FileStore::stamp(FileStore::pathInRoot(file));
    if (!stamp) {
        m_fileCases.erase(file);
        return {};
    }
    const auto known = m_fileCases.find(file);
    if (known != m_fileCases.end() && known->second.stamp == *stamp)
        return known->second.cases;
    QList<CourtCase> cases = CaseStore::loadFile(file);
    // Kept only if the file did not change while it was read: the stamp must belong to what was decoded.
    if (FileStore::stamp(FileStore::pathInRoot(file)) == stamp)
        m_fileCases[file] = {*stamp, cases};
    else
        m_fileCases.erase(file);
    return cases;
}

void WorkspaceManager::publishFiles()
{
    QStringList files{Workspace::caseFile(std::nullopt)};
    for (const SavedProfile &p : m_profiles)
        files.append(p.file());
    CaseStore::setAllFiles(files);
    WidgetReload::request();
}

void WorkspaceManager::scheduleNotifications()
{
    m_notifyWork.start(); // a call within the second starts the wait again
}

void WorkspaceManager::runNotificationPass()
{
    // Not over a store still decoding its file: its cases, once in place, schedule the pass again.
    for (const auto &entry : m_cache)
        if (!entry.second->store().isReady())
            return;
    if (m_notifier)
        m_notifier->reschedule(allCases());
    Q_EMIT notificationsScheduled();
}
