/*
 * Turns folder notifications into one signal per changed key. Copies of both domains are taken at
 * construction; check() takes new ones, compares them with the old and emits the differences.
 * Reading through Settings also refreshes its cache, which is what lets a watched domain keep
 * derived values.
 */
#include "SettingsWatch.h"

#include "Settings.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>

namespace {

QJsonObject snapshot(const Settings &settings)
{
    QJsonObject out;
    for (const QString &key : settings.keys())
        out.insert(key, settings.value(key));
    return out;
}

QStringList differing(const QJsonObject &before, const QJsonObject &after)
{
    QSet<QString> keys;
    for (auto it = before.begin(); it != before.end(); ++it)
        keys.insert(it.key());
    for (auto it = after.begin(); it != after.end(); ++it)
        keys.insert(it.key());
    QStringList out;
    // A missing key reads as undefined, which differs even from a stored null, so added and
    // removed keys count: {a:1, b:2} against {b:3, c:4} gives a, b, c.
    for (const QString &key : keys)
        if (before.value(key) != after.value(key))
            out.append(key);
    out.sort();
    return out;
}

} // namespace

SettingsWatch &SettingsWatch::shared()
{
    // Never deleted, so it does not depend on the order in which statics are destroyed at exit.
    static SettingsWatch *watch = new SettingsWatch();
    return *watch;
}

SettingsWatch::SettingsWatch(QObject *parent) : QObject(parent)
{
    m_group = snapshot(Settings::group());
    m_app = snapshot(Settings::app());
    watchFolders();
    // Settings are written atomically, which replaces the file: only a watch on the folder sees every write.
    connect(&m_watcher, &QFileSystemWatcher::directoryChanged, this, &SettingsWatch::check);
}

void SettingsWatch::watchFolders()
{
    for (Settings *settings : {&Settings::group(), &Settings::app()}) {
        const QString folder = QFileInfo(settings->filePath()).absolutePath();
        // The folder must exist before it can be watched.
        QDir().mkpath(folder);
        if (!m_watcher.directories().contains(folder))
            m_watcher.addPath(folder);
        // Values worked out from the settings may now be kept until this watch reads a change.
        if (m_watcher.directories().contains(folder) && !m_watched.contains(settings)) {
            settings->setWatched(true);
            m_watched.append(settings);
        }
    }
}

SettingsWatch::~SettingsWatch()
{
    // Settings counts its watches, so each domain raised once in watchFolders() is lowered once
    // here.
    for (Settings *settings : std::as_const(m_watched))
        settings->setWatched(false);
}

void SettingsWatch::check()
{
    const QJsonObject group = snapshot(Settings::group());
    const QJsonObject app = snapshot(Settings::app());
    const QStringList groupKeys = differing(m_group, group);
    const QStringList appKeys = differing(m_app, app);
    // Stored before the signals go out, so a slot that calls check() again does not get the same
    // changes twice.
    m_group = group;
    m_app = app;
    for (const QString &key : groupKeys)
        Q_EMIT groupChanged(key);
    for (const QString &key : appKeys)
        Q_EMIT appChanged(key);
}
