#include "WorkspaceManager.h"

#include "CaseFiles.h"
#include "CaseStore.h"
#include "Clock.h"
#include "HearingReminders.h"
#include "L10n.h"
#include "Migration.h"
#include "Notifier.h"
#include "Profiles.h"
#include "TaskStore.h"
#include "UuidText.h"
#include "WidgetReload.h"

#include <algorithm>

#include <QSet>

using namespace Qt::Literals::StringLiterals;

WorkspaceManager &WorkspaceManager::shared()
{
    // A plain pointer rather than a function-local static: start-up may lead back here (the default task
    // store's first backup asks the local workspace for its cases), and that must find the manager, not
    // re-enter its construction.
    static WorkspaceManager *manager = nullptr;
    if (!manager) {
        manager = new WorkspaceManager(&Notifier::shared());
        // The local database's backups work on the store its windows show.
        TaskStore::shared().setLocalCases(manager);
    }
    return *manager;
}

WorkspaceManager::WorkspaceManager(Notifier *notifier, QObject *parent)
    : QObject(parent), m_notifier(notifier)
{
    connect(&m_notifyWork, &PauseTimer::timeout, this, &WorkspaceManager::runNotificationPass);
    // Evening and morning reminders are wall-clock times of the zone the machine is in now.
    connect(&m_zone, &TimeZoneWatch::changed, this, &WorkspaceManager::scheduleNotifications);
    m_passes.setMaxThreadCount(1);

    // Not awaited: the keychain items they move are in place before any engine's read of its token.
    Migration::v3();
    Migration::toDomain();
    m_profiles = Profiles::all();
    publishFiles();
}

WorkspaceManager::~WorkspaceManager()
{
    // A pass still running posts its result to this object: let it end before the object does.
    m_passes.waitForDone();
}

CaseStore &WorkspaceManager::localStore()
{
    return workspace(Workspace::localID)->store();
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
    m_reminderCases->forget(ws->store().file()); // its store holds the list from now on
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
            return p.hostAmong(m_profiles);
    return L(u"prof.thisMac"_s);
}

QList<ReminderCases::Source> WorkspaceManager::reminderSources() const
{
    QList<ReminderCases::Source> out;
    const auto add = [&](const QString &id, const QString &file) {
        const auto open = openWorkspace(id);
        out.append({file, open ? std::optional(open->store().cases()) : std::nullopt});
    };
    add(Workspace::localID, Workspace::caseFile(std::nullopt));
    for (const SavedProfile &p : m_profiles)
        add(p.id(), Workspace::caseFile(p));
    return out;
}

std::optional<QString> WorkspaceManager::profileOfReminder(const QString &identifier) const
{
    if (!identifier.startsWith(HearingReminders::prefix()))
        return std::nullopt;
    const std::optional<QUuid> hearing =
        UuidText::parse(identifier.mid(HearingReminders::prefix().size(), 36));
    if (!hearing)
        return std::nullopt;
    const auto holds = [&](const QList<CourtCase> &cases) {
        return std::any_of(cases.cbegin(), cases.cend(), [&](const CourtCase &c) {
            return std::any_of(c.hearings.cbegin(), c.hearings.cend(),
                               [&](const Hearing &h) { return h.id == *hearing; });
        });
    };
    QList<std::pair<QString, QString>> profiles{{Workspace::localID, Workspace::caseFile(std::nullopt)}};
    for (const SavedProfile &p : m_profiles)
        profiles.append({p.id(), Workspace::caseFile(p)});
    for (const auto &[id, file] : profiles)
        if (const auto open = openWorkspace(id); open && holds(open->store().cases()))
            return id;
    for (const auto &[id, file] : profiles)
        if (!openWorkspace(id) && holds(CaseStore::loadFile(file)))
            return id;
    return std::nullopt;
}

void WorkspaceManager::publishFiles()
{
    QStringList files{Workspace::caseFile(std::nullopt)};
    for (const SavedProfile &p : m_profiles)
        files.append(p.file());
    CaseFiles::setAllFiles(files);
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
    m_notifyWork.stop();
    const quint64 pass = ++m_lastPass;
    if (!Notifier::enabled()) {
        finishNotificationPass(pass, {}); // with the switch off a pass only clears
        return;
    }
    // The open lists are copied here, on the main thread; the worker reads the other files and builds.
    const QList<ReminderCases::Source> sources = reminderSources();
    const Lang lang = Langs::current();
    // The destructor waits for the worker, and a result posted to a manager that is gone is dropped.
    m_passes.start([this, cases = m_reminderCases, sources, lang, pass] {
        const QDateTime now = Clock::now();
        const QList<ReminderRequest> requests =
            HearingReminders::requests(cases->gather(sources, now), now, Clock::timeZone(), lang);
        QMetaObject::invokeMethod(
            this, [this, pass, requests] { finishNotificationPass(pass, requests); }, Qt::QueuedConnection);
    });
}

void WorkspaceManager::finishNotificationPass(quint64 pass, const QList<ReminderRequest> &requests)
{
    if (pass != m_lastPass)
        return; // a later pass saw later lists
    if (m_notifier)
        m_notifier->replaceHearingReminders(requests);
    Q_EMIT notificationsScheduled();
}
