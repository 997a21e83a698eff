#pragma once

#include "ControlledTimer.h"

// The frames of an animation (the drop bar's spinner): repeating, timeout() for each next frame. Its time is
// under the tests' control (ControlledTimer), apart from the other kinds, so that ending every pause or every
// shown message does not step a spinner that happens to turn.
class FrameTimer : public ControlledTimer
{
public:
    explicit FrameTimer(int ms, QObject *parent = nullptr) : ControlledTimer(Kind::frame, ms, parent) {}

    // Test hooks. Manual: frames no longer come by themselves, only by fireAll().
    static void setManual(bool manual) { ControlledTimer::setManual(Kind::frame, manual); }
    static int fireAll() { return ControlledTimer::fireAll(Kind::frame); }
    static int pending() { return ControlledTimer::pending(Kind::frame); }
};
