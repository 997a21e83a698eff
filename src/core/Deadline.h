#pragma once

#include "ControlledTimer.h"
#include "WaitLimit.h"

// How long something outside may keep us waiting (a server's answer, the keyring) before we stop waiting:
// one-shot, timeout() when the wait is over. Its time is under the tests' control (ControlledTimer), apart
// from the pauses, so that ending pauses never ends a wait: a test of a server that never answers neither
// waits a minute nor depends on how fast the machine is. The waits that block a thread (WaitLimit) are under
// the same switch.
class Deadline : public ControlledTimer
{
public:
    explicit Deadline(int ms, QObject *parent = nullptr) : ControlledTimer(Kind::deadline, ms, parent) {}

    // Test hooks. Manual: deadlines no longer pass by themselves, only by passAll().
    static void setManual(bool manual)
    {
        WaitLimit::setManual(manual);
        ControlledTimer::setManual(Kind::deadline, manual);
    }
    // Every started deadline passes now, in the order they were started, and every blocking wait with them;
    // returns how many.
    static int passAll() { return WaitLimit::passAll() + ControlledTimer::fireAll(Kind::deadline); }
    static int pending() { return WaitLimit::pending() + ControlledTimer::pending(Kind::deadline); }
};
