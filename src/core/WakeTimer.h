#pragma once

#include "ControlledTimer.h"

#include <QDateTime>
#include <limits>

// A wake-up at a moment of the clock (a reminder's minute, the zone's next clock change, a widget's next
// entry, the desk clock's next second): one-shot, timeout() when it is time to look at the clock again. It
// only wakes: whoever it wakes reads the Clock to see what has come, since a timer stands still while the
// machine sleeps and does not follow a clock that was set; the owner arms it again from there. Its time is
// under the tests' control (ControlledTimer), apart from the other kinds: a test sets the Clock to the moment
// and fires the wake-ups with fireAll().
class WakeTimer : public ControlledTimer
{
public:
    explicit WakeTimer(QObject *parent = nullptr) : ControlledTimer(Kind::wake, 0, parent) {}

    // Wakes at `at` by the Clock, but not sooner than `minMs` nor later than `maxMs` from now.
    void startAt(const QDateTime &at, qint64 minMs = 0, qint64 maxMs = std::numeric_limits<int>::max());

    // Test hooks. Manual: wake-ups no longer come by themselves, only by fireAll().
    static void setManual(bool manual) { ControlledTimer::setManual(Kind::wake, manual); }
    static int fireAll() { return ControlledTimer::fireAll(Kind::wake); }
    static int pending() { return ControlledTimer::pending(Kind::wake); }
};
