#include "AppPaths.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

#ifndef PELLANOR_GROUP_ID
#define PELLANOR_GROUP_ID "pellanor.group"
#endif

QString AppPaths::sharedCandidate()
{
    const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    return data.isEmpty() ? QString() : data + QStringLiteral("/" PELLANOR_GROUP_ID);
}

QString AppPaths::fallbackCandidate()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/Velmora");
}

QString AppPaths::container()
{
    static const QString root = choose(sharedCandidate(), fallbackCandidate()); // thread-safe once-only
    return root;
}

QString AppPaths::acts()
{
    const QString folder = container() + QStringLiteral("/Acts");
    QDir().mkpath(folder);
    return folder;
}

QString AppPaths::choose(const QString &shared, const QString &fallback)
{
    if (!shared.isEmpty() && writable(shared))
        return shared;
    QDir().mkpath(fallback);
    return fallback;
}

bool AppPaths::writable(const QString &folder)
{
    QDir().mkpath(folder);
    const QString probe = folder + QStringLiteral("/.write-test");
    QFile f(probe);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    const bool written = f.write("ok", 2) == 2 && f.flush();
    f.close();
    if (!written)
        return false;
    QFile::remove(probe);
    return true;
}
