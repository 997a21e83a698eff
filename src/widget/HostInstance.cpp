/*
 * Lets the first host win a name on the session bus and later starts call raise() on the object
 * behind it, which is passed on as raiseRequested(). m_owner records whether claim() won the name,
 * and the destructor releases the name and object only then.
 */
#include "HostInstance.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>

const QString HostInstance::serviceName = QStringLiteral("org.pellanor.TavrinHost");
const QString HostInstance::objectPath = QStringLiteral("/TavrinHost");

HostInstance::HostInstance(QObject *parent) : QObject(parent) {}

HostInstance::~HostInstance()
{
    if (!m_owner)
        return;
    QDBusConnection bus = QDBusConnection::sessionBus();
    bus.unregisterObject(objectPath);
    bus.unregisterService(serviceName);
}

bool HostInstance::claim()
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    // With no bus the host may run, but m_owner stays false.
    if (!bus.isConnected())
        return true;
    // The object first: a later start that finds the name can reach it at once.
    bus.registerObject(objectPath, this, QDBusConnection::ExportScriptableSlots);
    m_owner = bus.registerService(serviceName);
    if (!m_owner)
        bus.unregisterObject(objectPath);
    return m_owner;
}

bool HostInstance::raiseRunning()
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    // The service name serves as the interface name too, so it must match the class's "D-Bus
    // Interface" info.
    const QDBusMessage call =
        QDBusMessage::createMethodCall(serviceName, objectPath, serviceName, QStringLiteral("raise"));
    return bus.call(call).type() == QDBusMessage::ReplyMessage;
}

void HostInstance::raise()
{
    Q_EMIT raiseRequested();
}
