#pragma once

#include "CaseStore.h"

#include <QDateTime>
#include <QString>
#include <future>
#include <optional>
#include <utility>

// A big case file of the storage root read and decoded on a worker before any store opens it (the first
// window's, at start-up): the store that opens the file takes what was read, unless the file changed since
// the read began. Main thread only.
class CaseReadAhead
{
public:
    // Starts reading `file`, `prepare` running on the reading thread right after the decode; nothing for a
    // small file, a name that is not plain or a file read ahead already.
    static void start(const QString &file, CaseStore::Preparer prepare = {});
    // What was read ahead of the file at `path`, handed over once; nothing when no read began for it.
    static std::optional<CaseReadAhead> take(const QString &path);

    // Waits for the read; reads the file afresh when it changed since the read began. Any thread.
    CaseFileRead get();

private:
    CaseReadAhead() = default;
    // Size (-1: missing) and modification time.
    static std::pair<qint64, QDateTime> stamp(const QString &path);

    QString m_path;
    std::pair<qint64, QDateTime> m_stamp;
    std::future<CaseFileRead> m_result;
    bool m_stale = false;
};
