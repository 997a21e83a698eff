#pragma once

class QObject;

// The system's sleep notice on the system bus: `slot` takes a bool, true as the machine goes to sleep and
// false as it wakes. Timers stand still while it sleeps, so whatever keeps time looks again on waking.
namespace SleepSignal {

// False when there is no system bus (the slot is then never called).
bool connect(QObject *receiver, const char *slot);
void disconnect(QObject *receiver, const char *slot);

} // namespace SleepSignal
