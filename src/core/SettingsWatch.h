#pragma once

#include <QFileSystemWatcher>
#include <QJsonObject>
#include <QObject>

class Settings;

// Tells the views when a setting of either domain changes, whoever wrote it: this process (which may call
// check() to be told at once) or another one, such as the widget host. The settings themselves stay in
// Settings; this only compares what they hold now with what they held at the last check.
class SettingsWatch : public QObject
{
    Q_OBJECT
public:
    static SettingsWatch &shared();

    explicit SettingsWatch(QObject *parent = nullptr);
    ~SettingsWatch() override;

    // Compares both domains with the last check and reports every key whose value differs.
    void check();

Q_SIGNALS:
    void groupChanged(const QString &key); // the domain shared with the widget host ("lang", "theme", …)
    void appChanged(const QString &key);   // the application's own domain ("section", "lastProfile", …)

private:
    void watchFolders();

    QFileSystemWatcher m_watcher;
    QList<Settings *> m_watched; // the domains whose folder this watch holds
    QJsonObject m_group;
    QJsonObject m_app;
};
