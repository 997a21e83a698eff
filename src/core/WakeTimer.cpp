/*
 * Turns a moment of the clock into a clamped delay; an invalid moment gets the longest one.
 */
#include "WakeTimer.h"

#include "Clock.h"

#include <algorithm>

void WakeTimer::startAt(const QDateTime &at, qint64 minMs, qint64 maxMs)
{
    const qint64 ms = at.isValid() ? Clock::now().msecsTo(at) : maxMs;
    start(int(std::clamp<qint64>(ms, minMs, std::min<qint64>(maxMs, std::numeric_limits<int>::max()))));
}
