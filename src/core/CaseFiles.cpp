/*
 * Reads and writes the list of case files in the shared settings and merges those files' upcoming
 * hearings, going back to the settings on each call.
 */
#include "CaseFiles.h"

#include "CaseStore.h"
#include "Settings.h"

#include <QJsonArray>

using namespace Qt::Literals::StringLiterals;

QStringList CaseFiles::allFiles()
{
    const QJsonValue v = Settings::group().value(u"caseFiles"_s);
    if (!v.isArray())
        return {u"cases.json"_s};
    QStringList files;
    for (const QJsonValue &e : v.toArray()) {
        // One entry that is not a text discards the names gathered so far: ["a.json", 5] gives
        // "cases.json" alone.
        if (!e.isString())
            return {u"cases.json"_s};
        files.append(e.toString());
    }
    // An empty array gives an empty list, not the fallback name.
    return files;
}

void CaseFiles::setAllFiles(const QStringList &files)
{
    Settings::group().setValue(u"caseFiles"_s, QJsonArray::fromStringList(files));
}

DBMode CaseFiles::legacyMode()
{
    // Any value but "online" counts as local.
    return Settings::group().string(u"dbMode"_s) == u"online" ? DBMode::online : DBMode::local;
}

QList<UpcomingHearing> CaseFiles::allUpcoming(qsizetype limit)
{
    QList<UpcomingHearing> all;
    // The limit is passed for each file and again for the merged list, which can be longer.
    for (const QString &file : allFiles())
        all += CaseStore::upcomingOf(CaseStore::loadFile(file), limit);
    return UpcomingHearing::nearest(std::move(all), limit);
}
