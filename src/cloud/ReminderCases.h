#pragma once

#include "CourtCase.h"
#include "FileStore.h"

#include <QDateTime>
#include <QList>
#include <QSet>
#include <QString>
#include <QUuid>
#include <map>
#include <mutex>
#include <optional>

// The cases a reminder pass works on, gathered away from the main thread. Open workspaces hand in their lists
// (copies taken on the main thread); the files of the other profiles are read here, and of each only what
// reminders need is kept between passes: every case id (a case belongs to the first list that has its id) and
// the cases of the nearest coming hearings, stripped to what a reminder shows. A pass takes at most
// maxPerPass reminders, nearest first, so farther hearings matter only once the near ones have passed: the
// file is read again then, and whenever it changed.
//
// Any thread; one pass at a time (forget() may come from the main thread meanwhile).
class ReminderCases
{
public:
    // How many of a file's hearings beyond the next two days are kept (all nearer ones are); comfortably more
    // than a pass can use, so that a file is read again only after many of them have come near.
    static constexpr int keptHearings = 200;

    // One profile's cases: its open workspace's list, or else its case file.
    struct Source
    {
        QString file;
        std::optional<QList<CourtCase>> open;
    };

    // The cases of `sources` in their order, each id once (the first copy wins), without those that cannot
    // bring one of the reminders a pass at `now` makes. Cases read from files are stripped.
    QList<CourtCase> gather(const QList<Source> &sources, const QDateTime &now);

    // Drops what is kept of `file` (its workspace is open now, its list lives there).
    void forget(const QString &file);
    // How many cases and hearings are kept, over all files (for tests and benchmarks).
    qsizetype keptCases() const;
    qsizetype keptHearingCount() const;
    // How many times a file was read and decoded.
    int reads() const;

private:
    // A kept case and its hearings, their texts in one shared buffer: a few blocks of memory per file rather
    // than small pieces strewn over the memory of the decoded list, which keep much of it from being given
    // back.
    struct KeptHearing
    {
        QUuid id;
        qint64 date = 0; // ms since the epoch
        qsizetype room = 0;
        qsizetype roomLength = 0;
        bool hasTime = true;
    };
    struct KeptCase
    {
        QUuid id;
        qsizetype number = 0;
        qsizetype numberLength = 0;
        qsizetype title = 0;
        qsizetype titleLength = 0;
        qsizetype firstHearing = 0;
        qsizetype hearingCount = 0;
    };
    struct Kept
    {
        FileStore::Stamp stamp{};
        QDateTime readAt;      // what was dropped as past is only past from here on
        QList<QUuid> ids;      // every id of the file, each once
        QSet<QUuid> shadowed;  // ids left out because an earlier list had them when the file was read
        QList<KeptCase> cases; // with the nearest coming hearings only
        QList<KeptHearing> hearings;
        QString texts;
        bool truncated = false; // farther hearings were left out
    };
    // What is kept of `file`, read and built anew (with `seen`, the ids of the lists before it) when it
    // changed or was never read.
    std::optional<Kept> kept(const QString &file, const QDateTime &now, const QSet<QUuid> &seen);
    static Kept build(const QList<CourtCase> &cases, const QSet<QUuid> &seen, const QDateTime &now);
    static bool serves(const Kept &kept, const QSet<QUuid> &seen, const QDateTime &now);
    static CourtCase toCase(const Kept &kept, const KeptCase &c);

    mutable std::mutex m_mutex;
    std::map<QString, Kept> m_files;
    int m_reads = 0;
};
