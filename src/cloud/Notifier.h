#pragma once

#include "CourtCase.h"
#include "ReminderRequest.h"
#include "WakeTimer.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <functional>

class DesktopNotifications;

// The hearing reminders of this process. It holds the reminders switch ("notify") and the pending reminders,
// and shows each one through the desktop's notification server when its instant has come. Reminders live
// only while the application (or its tray icon) runs.
//
// The clock, not a countdown, decides: a timer only wakes us up (at the latest every 30 s, and when the
// machine resumes from sleep), so a changed clock or a suspended machine still delivers each reminder once,
// as soon as its time has come. Each reminder waits for its instant, not for a wall-clock reading, so a
// reminder in the hour that comes twice when the clocks go back fires at the right one of the two; whoever
// builds the reminders builds them again when the zone changes (TimeZoneWatch).
class Notifier : public QObject
{
    Q_OBJECT
public:
    static constexpr int minWakeMs = 200;
    static constexpr int maxWakeMs = 30000;

    explicit Notifier(QObject *parent = nullptr);
    Notifier(DesktopNotifications *sender, QObject *parent);
    ~Notifier() override;

    // The application's notifier, made on first use on the main thread.
    static Notifier &shared();

    // The reminders switch: on when "notify" is absent or holds anything but true or false.
    static bool enabled();

    // One pass: withdraws every pending hearing reminder, then (switch on) adds those of `cases` again.
    void reschedule(const QList<CourtCase> &cases);
    // The end of a pass whose reminders were built elsewhere: withdraws every pending hearing reminder and
    // adds `requests` (none when the switch was off).
    void replaceHearingReminders(const QList<ReminderRequest> &requests);

    // Asks the desktop for leave to show alerts, play sounds and set badges. The desktop's notification
    // server shows notifications without asking the user, so there is nothing to ask and no answer to wait
    // for.
    void requestPermission();

    // --- the pending reminders ---
    // Replaces a pending reminder with the same identifier.
    void add(const ReminderRequest &request);
    void removePending(const std::function<bool(const QString &identifier)> &which);
    // Earliest first.
    QList<ReminderRequest> pending() const;
    // Shows every reminder whose time has come, once, and forgets it.
    void deliverDue();

Q_SIGNALS:
    void rescheduled(int added);
    void permissionRequested();
    void delivered(const ReminderRequest &request);
    // The user clicked the notification of the reminder with this identifier.
    void activated(const QString &identifier);

private Q_SLOTS:
    void onPrepareForSleep(bool goingToSleep);

private:
    void arm();

    QHash<QString, ReminderRequest> m_pending;
    WakeTimer m_wake;
    DesktopNotifications *m_sender;
    bool m_watchingSleep = false;
};
