/*
 * Subscribes a receiver's slot to the system bus signal that announces sleep, and removes it again
 * with the same four constants, which must match for the removal to work.
 */
#include "SleepSignal.h"

#include <QDBusConnection>

using namespace Qt::Literals::StringLiterals;

namespace {
const QString service = u"org.freedesktop.login1"_s;
const QString path = u"/org/freedesktop/login1"_s;
const QString interface = u"org.freedesktop.login1.Manager"_s;
const QString name = u"PrepareForSleep"_s;
} // namespace

namespace SleepSignal {

bool connect(QObject *receiver, const char *slot)
{
    QDBusConnection system = QDBusConnection::systemBus();
    // False without a bus connection or when subscribing fails.
    return system.isConnected() && system.connect(service, path, interface, name, receiver, slot);
}

void disconnect(QObject *receiver, const char *slot)
{
    QDBusConnection::systemBus().disconnect(service, path, interface, name, receiver, slot);
}

} // namespace SleepSignal
