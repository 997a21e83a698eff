/*
 * Remembers the zone's id and UTC offset and signals when a later look finds either one different.
 * Folder changes, waking and the timer all lead to check(), which refreshes the clock's zone,
 * stores what it finds and sets the timer again. The constructor takes the first look without a
 * signal, so later looks have something to compare with.
 */
#include "TimeZoneWatch.h"

#include "Clock.h"
#include "SleepSignal.h"

#include <QFileInfo>
#include <algorithm>

using namespace Qt::Literals::StringLiterals;

TimeZoneWatch::TimeZoneWatch(QObject *parent) : TimeZoneWatch(u"/etc/localtime"_s, parent) {}

TimeZoneWatch::TimeZoneWatch(const QString &localtime, QObject *parent) : QObject(parent)
{
    connect(&m_transition, &WakeTimer::timeout, this, &TimeZoneWatch::check);
    const QString folder = QFileInfo(localtime).absolutePath();
    if (QFileInfo::exists(folder))
        m_files.addPath(folder);
    // The folder changes for any of its files; the look that follows is cheap and finds nothing new.
    connect(&m_files, &QFileSystemWatcher::directoryChanged, this, &TimeZoneWatch::check);
    m_watchingSleep = SleepSignal::connect(this, SLOT(onPrepareForSleep(bool)));
    remember();
    arm();
}

TimeZoneWatch::~TimeZoneWatch()
{
    if (m_watchingSleep)
        SleepSignal::disconnect(this, SLOT(onPrepareForSleep(bool)));
}

void TimeZoneWatch::check()
{
    Clock::refreshTimeZone();
    // Copied first, since remember() overwrites both; the timer is set before the signal, so a
    // slot reading nextCheck() gets the new time.
    const QByteArray zone = m_zone;
    const int offset = m_offset;
    remember();
    arm();
    if (zone != m_zone || offset != m_offset)
        Q_EMIT changed();
}

void TimeZoneWatch::onPrepareForSleep(bool goingToSleep)
{
    if (!goingToSleep)
        check();
}

void TimeZoneWatch::remember()
{
    const QTimeZone zone = Clock::timeZone();
    m_zone = zone.id();
    m_offset = zone.offsetFromUtc(Clock::now());
}

void TimeZoneWatch::arm()
{
    const QDateTime now = Clock::now();
    const QTimeZone::OffsetData next = Clock::timeZone().nextTransition(now);
    qint64 wait = maxWaitMs;
    // A transition two hours ahead waits 7200000 ms; one three months ahead is cut to six hours,
    // 21600000 ms.
    if (next.atUtc.isValid())
        wait = std::clamp<qint64>(now.msecsTo(next.atUtc), 0, maxWaitMs);
    m_nextCheck = now.addMSecs(wait);
    // A second past the change, so that the look finds the new offset in force.
    m_transition.start(int(wait + 1000));
}
