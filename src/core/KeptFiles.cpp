/*
 * Moves a damaged file aside through FileStore, on the main thread of the owning process only, and
 * lists the copies, signalling real changes alone.
 */
#include "KeptFiles.h"

#include "FileStore.h"

#include <QDir>
#include <QFileInfo>

KeptFiles &KeptFiles::shared()
{
    // Never deleted, so it stays valid during static destruction.
    static KeptFiles *instance = new KeptFiles;
    return *instance;
}

bool KeptFiles::setAsideNow(const QString &path)
{
    if (!FileStore::isOwner() || !FileStore::onMainThread())
        return false;
    const std::optional<QString> aside = FileStore::setAside(path);
    if (!aside)
        return false;
    // An empty name still counts as success, but nothing is listed.
    if (!aside->isEmpty())
        shared().add(QFileInfo(path).absoluteDir().filePath(*aside));
    return true;
}

void KeptFiles::add(const QString &path)
{
    if (m_paths.contains(path))
        return;
    m_paths.append(path);
    Q_EMIT changed();
}

void KeptFiles::dismiss(const QString &path)
{
    if (m_paths.removeAll(path) > 0)
        Q_EMIT changed();
}
