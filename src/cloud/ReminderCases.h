#pragma once

#include "CourtCase.h"
#include "FileStore.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QUuid>
#include <map>
#include <mutex>
#include <optional>

// The cases a reminder pass works on, gathered away from the main thread. Open workspaces hand in their lists
// (copies taken on the main thread); the files of the other profiles are read here, and of each only what a
// reminder needs is kept between passes: every case id (a case belongs to the first list that has its id)
// and the cases whose hearings may still bring a reminder, with no more than a reminder shows. A file is read
// again when it changed.
//
// Any thread; one pass at a time (forget() may come from the main thread meanwhile).
class ReminderCases
{
public:
    // One profile's cases: its open workspace's list, or else its case file.
    struct Source
    {
        QString file;
        std::optional<QList<CourtCase>> open;
    };

    // The cases of `sources` in their order, each id once (the first copy wins), without those that cannot
    // bring a reminder after `now`. Cases read from files are stripped to what a reminder shows.
    QList<CourtCase> gather(const QList<Source> &sources, const QDateTime &now);

    // Drops what is kept of `file` (its workspace is open now, its list lives there).
    void forget(const QString &file);
    // How many cases are kept, over all files (for tests and benchmarks).
    qsizetype keptCases() const;

    // Whether a case could still bring a reminder after `now`, and the part of it a reminder reads.
    static bool mayRemind(const CourtCase &c, const QDateTime &now);
    static CourtCase stripped(const CourtCase &c, const QDateTime &now);

private:
    struct Kept
    {
        FileStore::Stamp stamp{};
        QDateTime readAt; // what was dropped as past is only past from here on
        QList<QUuid> ids; // every id of the file, each once
        QList<CourtCase> reminding;
    };
    std::optional<Kept> kept(const QString &file, const QDateTime &now);

    mutable std::mutex m_mutex;
    std::map<QString, Kept> m_files;
};
