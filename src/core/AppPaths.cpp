/*
 * Settles one storage root per process and builds the act folder path and the write test on it.
 * container() hands both candidates to choose(), which looks for store files first and tries
 * writing only when neither folder holds them. acts() and writeProblem() then work on the root
 * that was kept.
 */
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
    // Stays empty without a data location; the bare suffix would name a folder at the file
    // system's root.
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
    if (!shared.isEmpty() && holdsData(shared))
        return shared;
    if (holdsData(fallback))
        return fallback;
    if (!shared.isEmpty() && probe(shared).isEmpty())
        return shared;
    QDir().mkpath(fallback);
    return fallback;
}

QString AppPaths::writeProblem()
{
    return probe(container());
}

bool AppPaths::holdsData(const QString &folder)
{
    // The act folder alone does not count as data; tasks_a.json would match the third pattern.
    const QStringList stores{QStringLiteral("tasks.json"), QStringLiteral("cases.json"),
                             QStringLiteral("tasks_*.json"), QStringLiteral("cases_*.json")};
    return !QDir(folder).entryList(stores, QDir::Files | QDir::Hidden | QDir::System).isEmpty();
}

QString AppPaths::probe(const QString &folder)
{
    QDir().mkpath(folder);
    const QString path = folder + QStringLiteral("/.write-test");
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return f.errorString();
    // QFile buffers writes, so a full disk may show only at the flush. The reason is read before
    // close(), which clears it.
    const bool written = f.write("ok", 2) == 2 && f.flush();
    const QString reason = written ? QString() : f.errorString();
    f.close();
    QFile::remove(path);
    return reason;
}
