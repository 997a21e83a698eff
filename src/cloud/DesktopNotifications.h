#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QString>

// Shows a notification through the desktop's notification server (org.freedesktop.Notifications on the
// session bus). Fire and forget: with no server or no bus nothing is shown and nothing is reported.
class DesktopNotifications : public QObject
{
    Q_OBJECT
public:
    static const QString service;
    static const QString path;
    static const QString interfaceName;

    explicit DesktopNotifications(QObject *parent = nullptr);
    DesktopNotifications(const QDBusConnection &bus, QObject *parent);

    void show(const QString &summary, const QString &body);

Q_SIGNALS:
    // The server took the notification and gave it this id (tests, and nobody else, listen).
    void shown(uint id);

private:
    void send(const QString &summary, const QString &body, bool markup);

    QDBusConnection m_bus;
};
