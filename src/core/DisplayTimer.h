#pragma once

#include "ControlledTimer.h"

// How long something stays shown (the toast's message): one-shot, timeout() when its time is up. Its time is
// under the tests' control (ControlledTimer), apart from the pauses, so that a test ending every pause does
// not clear a message it still looks at.
class DisplayTimer : public ControlledTimer
{
public:
    explicit DisplayTimer(int ms, QObject *parent = nullptr) : ControlledTimer(Kind::display, ms, parent) {}

    // Test hooks. Manual: shown things no longer go by themselves, only by fireAll().
    static void setManual(bool manual) { ControlledTimer::setManual(Kind::display, manual); }
    static int fireAll() { return ControlledTimer::fireAll(Kind::display); }
    static int pending() { return ControlledTimer::pending(Kind::display); }
};
