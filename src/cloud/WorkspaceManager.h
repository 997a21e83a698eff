#pragma once

#include "CourtCase.h"
#include "LocalCaseStore.h"
#include "PauseTimer.h"
#include "ReminderCases.h"
#include "ReminderRequest.h"
#include "SavedProfile.h"
#include "TimeZoneWatch.h"
#include "Workspace.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QThreadPool>
#include <map>
#include <memory>

class Notifier;

// The one owner of the open workspaces and of the saved profiles the interface lists. A workspace is opened
// on first request and kept for the life of the process (only removing its profile lets it go); windows hold
// shared references, so a window still on a removed profile keeps its workspace until it switches away.
//
// Start-up runs the one-time migrations, reads the saved profiles and publishes the case files for the
// widgets; the application's manager lends the local database's store to the default task store's backups
// and restore. Every change of an open workspace's case list, whoever makes it, reschedules the hearing
// reminders of all profiles, 1 s after the last change; so does a change of the time zone or of its offset.
// The pass itself reads and builds on a worker: the main thread only hands over the open lists and puts the
// finished reminders in place.
//
// Main thread only.
class WorkspaceManager : public QObject, public LocalCaseStore
{
    Q_OBJECT
public:
    static constexpr int notifyDelayMs = 1000;

    // The application's manager, started on first use.
    static WorkspaceManager &shared();

    // Runs the start-up. The application uses shared(); tests make their own, one at a time.
    explicit WorkspaceManager(Notifier *notifier, QObject *parent = nullptr);
    ~WorkspaceManager() override;

    const QList<SavedProfile> &profiles() const { return m_profiles; }
    void setProfiles(QList<SavedProfile> profiles);

    // "local", then every saved profile's id in saved order.
    QStringList allIDs() const;
    // The workspace of `id`, opened and kept if need be; an id that is not (or no longer) saved gives
    // "local".
    std::shared_ptr<Workspace> workspace(const QString &id);
    // The workspace of `id` if it is open, else none; opens nothing.
    std::shared_ptr<Workspace> openWorkspace(const QString &id) const;
    // The profile whose cases hold the hearing a reminder is for (its identifier as the notifier keeps it);
    // none when no list holds it any more. Open lists are asked first, then the other profiles' files.
    std::optional<QString> profileOfReminder(const QString &identifier) const;
    // The local workspace's case store, opened if need be.
    CaseStore &localStore() override;
    // Lets the manager forget a removed profile's workspace.
    std::shared_ptr<Workspace> evict(const QString &id);

    // Where a profile's data lives, for the profile lists: the server's label, or "This device".
    QString subtitle(const QString &id) const;
    // Writes the case files of all profiles to "caseFiles" for the widgets and asks them to reload.
    void publishFiles();
    // Rebuilds the hearing reminders 1 s after the last call.
    void scheduleNotifications();
    // The pass that scheduleNotifications() waits for, started at once; notificationsScheduled() tells when
    // its reminders are in place.
    void runNotificationPass();
    // What the passes keep of the files of profiles that are not open.
    const ReminderCases &reminderCases() const { return *m_reminderCases; }
    // The watch whose changes start a pass (tests look through it at once).
    TimeZoneWatch &timeZoneWatch() { return m_zone; }

Q_SIGNALS:
    void profilesChanged();
    // A reminder pass has run (after the debounce) and its reminders are in place.
    void notificationsScheduled();

private:
    QList<ReminderCases::Source> reminderSources() const;
    void finishNotificationPass(quint64 pass, const QList<ReminderRequest> &requests);

    QList<SavedProfile> m_profiles;
    std::map<QString, std::shared_ptr<Workspace>> m_cache;
    PauseTimer m_notifyWork{notifyDelayMs};
    QPointer<Notifier> m_notifier;
    TimeZoneWatch m_zone;
    std::shared_ptr<ReminderCases> m_reminderCases = std::make_shared<ReminderCases>();
    // One pass at a time, in order; only the latest one's reminders are put in place.
    QThreadPool m_passes;
    quint64 m_lastPass = 0;
};
