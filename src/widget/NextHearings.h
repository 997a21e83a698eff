#pragma once

#include "FileStore.h"
#include "UpcomingHearing.h"

#include <QDateTime>
#include <QHash>
#include <QMutex>

// What the hearings widget shows, read the way a small process should: a case file is read again only when
// its stamp changed (or a new day began), and of its cases only those of the next hearings are decoded in
// full. Process-wide; any thread, one reader at a time.
class NextHearings
{
public:
    // The next `limit` hearings across every file of CaseFiles::allFiles(), as CaseFiles::allUpcoming gives
    // them.
    static QList<UpcomingHearing> all(qsizetype limit);

    // The next `limit` hearings of one case file from `dayStart` on, by date (stored order among equal
    // dates): not postponed, of cases not archived. None when the file is missing or is not a case file.
    static QList<UpcomingHearing> ofFile(const QString &path, const QDateTime &dayStart, qsizetype limit);

    // How many case files were read since the process started.
    static int reads();

private:
    struct Kept
    {
        FileStore::Stamp stamp;
        QDateTime dayStart;
        qsizetype limit = 0;
        QList<UpcomingHearing> next;
    };

    static NextHearings &shared();
    // With the parser at `parser` (the library's type, kept out of this header).
    static QList<UpcomingHearing> read(const QString &path, const QDateTime &dayStart, qsizetype limit,
                                       void *parser);

    QMutex m_lock;
    QHash<QString, Kept> m_files;
    int m_reads = 0;
};
