#pragma once

#include "ControlledTimer.h"

// A repeating timer for periodic work (a sync engine's pass every 30 s). Its time is under the tests' control
// (ControlledTimer): every test program sets it to manual, so a test never meets a pass it did not ask for.
class IntervalTimer : public ControlledTimer
{
public:
    explicit IntervalTimer(int ms, QObject *parent = nullptr) : ControlledTimer(Kind::interval, ms, parent) {}

    // Test hooks. Manual: running timers no longer fire by themselves, only by fireAll().
    static void setManual(bool manual) { ControlledTimer::setManual(Kind::interval, manual); }
    static int fireAll() { return ControlledTimer::fireAll(Kind::interval); }
    static int pending() { return ControlledTimer::pending(Kind::interval); }
};
