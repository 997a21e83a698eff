#pragma once

#include "ControlledTimer.h"

#include <functional>

// A single-shot pause before deferred work: quick changes gathered into one pass, or a moment for the screen
// to settle before the next sheet. Its time is under the tests' control (ControlledTimer).
class PauseTimer : public ControlledTimer
{
public:
    explicit PauseTimer(int ms, QObject *parent = nullptr) : ControlledTimer(Kind::pause, ms, parent) {}

    // Runs `work` once after `ms`, unless `context` is gone by then.
    static void once(int ms, QObject *context, std::function<void()> work);

    // Test hooks. Manual: pauses no longer end by themselves, only by fireAll().
    static void setManual(bool manual) { ControlledTimer::setManual(Kind::pause, manual); }
    static int fireAll() { return ControlledTimer::fireAll(Kind::pause); }
    static int pending() { return ControlledTimer::pending(Kind::pause); }
};
