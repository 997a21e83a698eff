#pragma once

#include "CourtCase.h"
#include "ReminderRequest.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QObject>
#include <QTime>
#include <QTimer>
#include <functional>

class DesktopNotifications;

// The hearing reminders of this process. It holds the reminders switch ("notify") and the pending reminders,
// and shows each one through the desktop's notification server when the wall clock reaches its minute.
// Reminders live only while the application (or its tray icon) runs.
//
// The wall clock, not a countdown, decides: a timer only wakes us up (at the latest every 30 s, and when the
// machine resumes from sleep), so a changed clock or a suspended machine still delivers each reminder once,
// as soon as its minute has come.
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

    // Asks the desktop for leave to show alerts, play sounds and set badges. The desktop's notification server
    // shows notifications without asking the user, so there is nothing to ask and no answer to wait for.
    void requestPermission();

    // --- the pending reminders ---
    // Replaces a pending reminder with the same identifier.
    void add(const ReminderRequest &request);
    void removePending(const std::function<bool(const QString &identifier)> &which);
    // Earliest first.
    QList<ReminderRequest> pending() const;
    // Shows every reminder whose minute has come, once, and forgets it.
    void deliverDue();

Q_SIGNALS:
    void rescheduled(int added);
    void permissionRequested();
    void delivered(const ReminderRequest &request);

private Q_SLOTS:
    void onPrepareForSleep(bool goingToSleep);

private:
    struct Pending
    {
        ReminderRequest request;
        QDate day; // the wall-clock minute the reminder waits for, as set when it was added
        QTime minute;
    };
    bool isDue(const Pending &p) const;
    void arm();

    QHash<QString, Pending> m_pending;
    QTimer m_wake;
    DesktopNotifications *m_sender;
    bool m_watchingSleep = false;
};
