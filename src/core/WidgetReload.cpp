#include "WidgetReload.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>

#include <atomic>
#include <mutex>

namespace {

std::atomic<bool> sent = false;

// Long enough for a loaded bus, short enough that a hung one cannot hold up a quit for long.
constexpr int flushTimeoutMs = 5000;

} // namespace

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
    if (!bus.send(QDBusMessage::createSignal(path, interfaceName, member)))
        return;
    sent.store(true);
    static std::once_flag atExit;
    std::call_once(atExit, [] { qAddPostRoutine(&WidgetReload::flush); });
}

void WidgetReload::flush()
{
    if (!sent.exchange(false))
        return;
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return;
    // The bus answers a connection's messages in order: its answer to a ping comes after every signal
    // this connection sent before it has been taken in.
    bus.call(QDBusMessage::createMethodCall(
                 QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
                 QStringLiteral("org.freedesktop.DBus.Peer"), QStringLiteral("Ping")),
             QDBus::Block, flushTimeoutMs);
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
