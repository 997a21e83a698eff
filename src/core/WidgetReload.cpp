#include "WidgetReload.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>

const QString WidgetReload::path = QStringLiteral("/pellanor/widgets");
const QString WidgetReload::interfaceName = QStringLiteral("pellanor.Widgets");
const QString WidgetReload::member = QStringLiteral("ReloadAllTimelines");

void WidgetReload::request()
{
    // Without an application object the bus connection cannot be served; a command-line use simply skips it.
    if (!QCoreApplication::instance())
        return;
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return;
    bus.send(QDBusMessage::createSignal(path, interfaceName, member));
}

WidgetReload::WidgetReload(QObject *parent) : QObject(parent)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (bus.isConnected())
        m_listening = bus.connect(QString(), path, interfaceName, member, this, SLOT(onRequest()));
}

WidgetReload::~WidgetReload()
{
    if (m_listening)
        QDBusConnection::sessionBus().disconnect(QString(), path, interfaceName, member, this,
                                                 SLOT(onRequest()));
}

void WidgetReload::onRequest()
{
    Q_EMIT reloadRequested();
}
