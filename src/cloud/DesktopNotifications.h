#pragma once

#include <QDBusConnection>
#include <QHash>
#include <QObject>
#include <QString>

// Shows a notification through the desktop's notification server (org.freedesktop.Notifications on the
// session bus), with the application's icon and desktop entry, so the desktop files and groups it under the
// application, and a default action (a click on it), reported by `activated`. With no server or no bus
// nothing is shown and nothing is reported.
class DesktopNotifications : public QObject
{
    Q_OBJECT
public:
    static const QString service;
    static const QString path;
    static const QString interfaceName;

    explicit DesktopNotifications(QObject *parent = nullptr);
    DesktopNotifications(const QDBusConnection &bus, QObject *parent);

    // The application's desktop entry (without ".desktop") and its icon's name in the icon theme.
    static const QString desktopEntry;
    static const QString iconName;

    // `tag` comes back with `activated` when the user clicks the notification.
    void show(const QString &summary, const QString &body, const QString &tag = QString());

Q_SIGNALS:
    // The server took the notification and gave it this id (tests, and nobody else, listen).
    void shown(uint id);
    // The user clicked a notification shown with `tag`.
    void activated(const QString &tag);

private Q_SLOTS:
    void onActionInvoked(uint id, const QString &action);
    void onClosed(uint id, uint reason);

private:
    void send(const QString &summary, const QString &body, const QString &tag, bool markup);

    QDBusConnection m_bus;
    QHash<uint, QString> m_tags; // shown and not yet closed
};
