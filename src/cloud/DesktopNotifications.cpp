#include "DesktopNotifications.h"

#include "L10n.h"

#include <QCoreApplication>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QVariantMap>

using namespace Qt::Literals::StringLiterals;

const QString DesktopNotifications::service = u"org.freedesktop.Notifications"_s;
const QString DesktopNotifications::path = u"/org/freedesktop/Notifications"_s;
const QString DesktopNotifications::interfaceName = u"org.freedesktop.Notifications"_s;
const QString DesktopNotifications::desktopEntry = u"velmora"_s;
const QString DesktopNotifications::iconName = u"velmora"_s;

DesktopNotifications::DesktopNotifications(QObject *parent)
    : DesktopNotifications(QDBusConnection::sessionBus(), parent)
{
}

DesktopNotifications::DesktopNotifications(const QDBusConnection &bus, QObject *parent)
    : QObject(parent), m_bus(bus)
{
    if (m_bus.isConnected()) {
        m_bus.connect(service, path, interfaceName, u"ActionInvoked"_s, this,
                      SLOT(onActionInvoked(uint, QString)));
        m_bus.connect(service, path, interfaceName, u"NotificationClosed"_s, this,
                      SLOT(onClosed(uint, uint)));
    }
}

void DesktopNotifications::show(const QString &summary, const QString &body, const QString &tag)
{
    if (!QCoreApplication::instance() || !m_bus.isConnected())
        return;
    // A server that reads markup in the body would take "<" or "&" in a case title as a tag; ask each time,
    // since the server may have been replaced since the last reminder.
    const QDBusMessage ask =
        QDBusMessage::createMethodCall(service, path, interfaceName, u"GetCapabilities"_s);
    auto *watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(ask), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, summary, body, tag](QDBusPendingCallWatcher *w) {
                w->deleteLater();
                const QDBusPendingReply<QStringList> caps = *w;
                // Without an answer, escaping is the safe side: a plain-text server shows entities, never
                // runs markup.
                const bool markup = caps.isError() || caps.value().contains(u"body-markup"_s);
                send(summary, body, tag, markup);
            });
}

void DesktopNotifications::send(const QString &summary, const QString &body, const QString &tag, bool markup)
{
    QDBusMessage call = QDBusMessage::createMethodCall(service, path, interfaceName, u"Notify"_s);
    QVariantMap hints;
    hints.insert(u"sound-name"_s, u"message-new-instant"_s);
    hints.insert(u"desktop-entry"_s, desktopEntry);
    // "default" is the click on the notification itself; its label is for servers that show it as a button.
    const QStringList actions{u"default"_s, L(u"n.open"_s)};
    call << L(u"app"_s) << uint(0) << iconName << summary << (markup ? body.toHtmlEscaped() : body) << actions
         << hints << int(-1);
    auto *watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, tag](QDBusPendingCallWatcher *w) {
        w->deleteLater();
        const QDBusPendingReply<uint> id = *w;
        if (id.isError())
            return;
        m_tags.insert(id.value(), tag);
        Q_EMIT shown(id.value());
    });
}

void DesktopNotifications::onActionInvoked(uint id, const QString &action)
{
    // The signal reaches every client of the server: only ours are answered.
    const auto it = m_tags.constFind(id);
    if (it == m_tags.cend() || action != "default"_L1)
        return;
    Q_EMIT activated(it.value());
}

void DesktopNotifications::onClosed(uint id, uint)
{
    m_tags.remove(id);
}
