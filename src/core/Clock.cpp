#include "Clock.h"

#include <mutex>

namespace {
std::mutex g_mutex;
std::optional<QDateTime> g_fixedNow;
std::optional<QTimeZone> g_zone;
QTimeZone g_systemZone;
qint64 g_systemZoneReadAt = 0;
} // namespace

QDateTime Clock::now()
{
    {
        std::lock_guard lock(g_mutex);
        if (g_fixedNow)
            return *g_fixedNow;
    }
    return QDateTime::currentDateTimeUtc();
}

QTimeZone Clock::timeZone()
{
    std::lock_guard lock(g_mutex);
    if (g_zone)
        return *g_zone;
    // Asking the system reads the zone files each time, and lists ask for every row: keep the answer for a
    // minute, so a changed zone (a trip, a new setting) is still picked up.
    const qint64 nowMs = QDateTime::currentMSecsSinceEpoch();
    if (!g_systemZone.isValid() || nowMs - g_systemZoneReadAt > 60'000 || nowMs < g_systemZoneReadAt) {
        g_systemZone = QTimeZone::systemTimeZone();
        g_systemZoneReadAt = nowMs;
    }
    return g_systemZone;
}

void Clock::refreshTimeZone()
{
    std::lock_guard lock(g_mutex);
    g_systemZone = QTimeZone();
}

QDateTime Clock::localNow()
{
    return now().toTimeZone(timeZone());
}

QDate Clock::today()
{
    return localNow().date();
}

QDateTime Clock::startOfToday()
{
    return today().startOfDay(timeZone());
}

QDateTime Clock::startOfDay(const QDateTime &instant)
{
    return localDate(instant).startOfDay(timeZone());
}

QDate Clock::localDate(const QDateTime &instant)
{
    return instant.toTimeZone(timeZone()).date();
}

void Clock::setNow(std::optional<QDateTime> fixed)
{
    std::lock_guard lock(g_mutex);
    g_fixedNow = fixed ? std::optional<QDateTime>(fixed->toUTC()) : std::nullopt;
}

void Clock::advance(qint64 seconds)
{
    std::lock_guard lock(g_mutex);
    if (g_fixedNow)
        g_fixedNow = g_fixedNow->addSecs(seconds);
}

void Clock::setTimeZone(std::optional<QTimeZone> zone)
{
    std::lock_guard lock(g_mutex);
    g_zone = zone;
}
