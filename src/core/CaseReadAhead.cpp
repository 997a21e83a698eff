/*
 * Reads big files on worker threads and parks each read in a process-wide list until its path is
 * asked for. start() stamps the file and launches the read, take() moves the entry out and
 * compares stamps, and get() waits for the worker, then keeps its result or reads again. The list
 * has no lock, so start() and take() must share one thread.
 */
#include "CaseReadAhead.h"

#include "FileStore.h"
#include "PlainFileName.h"

#include <QFileInfo>
#include <algorithm>
#include <vector>

namespace {
// Started and not yet taken.
std::vector<CaseReadAhead> &started()
{
    static std::vector<CaseReadAhead> all;
    return all;
}
} // namespace

std::pair<qint64, QDateTime> CaseReadAhead::stamp(const QString &path)
{
    const QFileInfo info(path);
    return {info.exists() ? info.size() : -1, info.fileTime(QFileDevice::FileModificationTime)};
}

void CaseReadAhead::start(const QString &file, CaseStore::Preparer prepare)
{
    const QString path = FileStore::pathInRoot(file);
    // A missing file counts as size 0 and is skipped too; 262144 bytes is the smallest size read
    // ahead.
    if (!PlainFileName::isPlain(file) || QFileInfo(path).size() < CaseStore::backgroundLoadBytes)
        return;
    for (const CaseReadAhead &a : started())
        if (a.m_path == path)
            return;
    CaseReadAhead ahead;
    ahead.m_path = path;
    ahead.m_stamp = stamp(path); // before the read: a later change shows
    ahead.m_result = std::async(std::launch::async, [path, prepare = std::move(prepare)] {
        CaseFileRead::yieldToInterface();
        CaseFileRead loaded = CaseFileRead::of(path);
        if (loaded.cases && prepare)
            loaded.prepared = prepare(*loaded.cases);
        return loaded;
    });
    started().push_back(std::move(ahead));
}

std::optional<CaseReadAhead> CaseReadAhead::take(const QString &path)
{
    std::vector<CaseReadAhead> &all = started();
    const auto it =
        std::find_if(all.begin(), all.end(), [&](const CaseReadAhead &a) { return a.m_path == path; });
    if (it == all.end())
        return std::nullopt;
    CaseReadAhead ahead = std::move(*it);
    all.erase(it);
    ahead.m_stale = stamp(path) != ahead.m_stamp;
    return ahead;
}

CaseFileRead CaseReadAhead::get()
{
    // This empties the future, so it works once per object; a stale result is dropped along with
    // what was prepared from it.
    CaseFileRead loaded = m_result.get();
    return m_stale ? CaseFileRead::of(m_path) : loaded;
}
