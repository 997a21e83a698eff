#pragma once

#include "WakeTimer.h"

#include <QByteArray>
#include <QDateTime>
#include <QFileSystemWatcher>
#include <QObject>
#include <QString>

// Tells when the user's time zone, or its offset from UTC, changed: a new zone setting (the file behind
// "/etc/localtime", which the date settings and timedated replace), a clock change of the zone (the timer
// waits for the zone's next transition), and a machine waking from sleep (it may have been carried to
// another zone meanwhile). Wall-clock reminders must be built again after each.
class TimeZoneWatch : public QObject
{
    Q_OBJECT
public:
    // Longest wait between two looks at the zone: a timer stands still while the machine sleeps, and a far
    // transition is looked at again on the way.
    static constexpr qint64 maxWaitMs = 6 * 3600 * 1000;

    // `localtime` is the zone setting's file; its folder is watched, since the file is replaced, not written.
    explicit TimeZoneWatch(QObject *parent = nullptr);
    TimeZoneWatch(const QString &localtime, QObject *parent);
    ~TimeZoneWatch() override;

    // Looks at the zone again: changed() when its name or its present offset differs from the last look.
    void check();
    // When the next look comes on its own: the zone's next transition (or maxWaitMs from the last look).
    QDateTime nextCheck() const { return m_nextCheck; }

Q_SIGNALS:
    void changed();

private Q_SLOTS:
    void onPrepareForSleep(bool goingToSleep);

private:
    void remember();
    void arm();

    QFileSystemWatcher m_files;
    WakeTimer m_transition;
    QByteArray m_zone;
    int m_offset = 0;
    QDateTime m_nextCheck;
    bool m_watchingSleep = false;
};
