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

DesktopNotifications::DesktopNotifications(QObject *parent)
    : DesktopNotifications(QDBusConnection::sessionBus(), parent)
{
}

DesktopNotifications::DesktopNotifications(const QDBusConnection &bus, QObject *parent)
    : QObject(parent), m_bus(bus)
{
}

void DesktopNotifications::show(const QString &summary, const QString &body)
{
    if (!QCoreApplication::instance() || !m_bus.isConnected())
        return;
    // A server that reads markup in the body would take "<" or "&" in a case title as a tag; ask each time,
    // since the server may have been replaced since the last reminder.
    const QDBusMessage ask =
        QDBusMessage::createMethodCall(service, path, interfaceName, u"GetCapabilities"_s);
    auto *watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(ask), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, summary, body](QDBusPendingCallWatcher *w) {
                w->deleteLater();
                const QDBusPendingReply<QStringList> caps = *w;
                // Without an answer, escaping is the safe side: a plain-text server shows entities, never
                // runs markup.
                const bool markup = caps.isError() || caps.value().contains(u"body-markup"_s);
                send(summary, body, markup);
            });
}

void DesktopNotifications::send(const QString &summary, const QString &body, bool markup)
{
    QDBusMessage call = QDBusMessage::createMethodCall(service, path, interfaceName, u"Notify"_s);
    QVariantMap hints;
    hints.insert(u"sound-name"_s, u"message-new-instant"_s);
    call << L(u"app"_s) << uint(0) << QString() << summary << (markup ? body.toHtmlEscaped() : body)
         << QStringList() << hints << int(-1);
    auto *watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher *w) {
        w->deleteLater();
        const QDBusPendingReply<uint> id = *w;
        if (!id.isError())
            Q_EMIT shown(id.value());
    });
}
