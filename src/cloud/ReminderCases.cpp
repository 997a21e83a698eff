#include "ReminderCases.h"

#include "CaseStore.h"

#include <QSet>

namespace {
// A reminder comes at the latest on the hearing's own day (09:00 for one without a time of day, whose stored
// instant may be the midnight of a zone half a day away): a hearing more than this before now has none left.
constexpr qint64 pastMargin = 3 * 86400;

bool mayRemind(const Hearing &h, const QDateTime &from)
{
    return !h.postponed && h.date > from;
}
} // namespace

bool ReminderCases::mayRemind(const CourtCase &c, const QDateTime &now)
{
    if (c.archived)
        return false;
    const QDateTime from = now.addSecs(-pastMargin);
    for (const Hearing &h : c.hearings)
        if (::mayRemind(h, from))
            return true;
    return false;
}

CourtCase ReminderCases::stripped(const CourtCase &c, const QDateTime &now)
{
    CourtCase out;
    out.id = c.id;
    out.number = c.number;
    out.title = c.title;
    const QDateTime from = now.addSecs(-pastMargin);
    for (const Hearing &h : c.hearings)
        if (::mayRemind(h, from)) {
            Hearing kept;
            kept.id = h.id;
            kept.date = h.date;
            kept.hasTime = h.hasTime;
            kept.room = h.room;
            out.hearings.append(kept);
        }
    return out;
}

QList<CourtCase> ReminderCases::gather(const QList<Source> &sources, const QDateTime &now)
{
    QList<CourtCase> out;
    QSet<QUuid> seen;
    for (const Source &source : sources) {
        if (source.open) {
            forget(source.file);
            for (const CourtCase &c : *source.open) {
                if (seen.contains(c.id))
                    continue;
                seen.insert(c.id);
                if (mayRemind(c, now))
                    out.append(c);
            }
            continue;
        }
        const std::optional<Kept> file = kept(source.file, now);
        if (!file)
            continue;
        QSet<QUuid> mine;
        for (const QUuid &id : file->ids)
            if (!seen.contains(id))
                mine.insert(id);
        for (const CourtCase &c : file->reminding)
            if (mine.contains(c.id))
                out.append(c);
        seen.unite(mine);
    }
    return out;
}

std::optional<ReminderCases::Kept> ReminderCases::kept(const QString &file, const QDateTime &now)
{
    const QString path = FileStore::pathInRoot(file);
    const auto stamp = FileStore::stamp(path);
    {
        std::lock_guard lock(m_mutex);
        if (!stamp) {
            m_files.erase(file);
            return std::nullopt;
        }
        const auto known = m_files.find(file);
        // A clock set back past the read would find hearings dropped as past coming again: read anew.
        if (known != m_files.end() && known->second.stamp == *stamp && known->second.readAt <= now)
            return known->second;
    }
    Kept fresh;
    fresh.stamp = *stamp;
    fresh.readAt = now;
    const QList<CourtCase> cases = CaseStore::loadFile(file);
    QSet<QUuid> ids;
    for (const CourtCase &c : cases) {
        if (ids.contains(c.id))
            continue; // within a file, too, the first copy is the case
        ids.insert(c.id);
        fresh.ids.append(c.id);
        if (mayRemind(c, now))
            fresh.reminding.append(stripped(c, now));
    }
    // Kept only if the file did not change while it was read: the stamp must belong to what was decoded.
    std::lock_guard lock(m_mutex);
    if (FileStore::stamp(path) == stamp)
        m_files[file] = fresh;
    else
        m_files.erase(file);
    return fresh;
}

void ReminderCases::forget(const QString &file)
{
    std::lock_guard lock(m_mutex);
    m_files.erase(file);
}

qsizetype ReminderCases::keptCases() const
{
    std::lock_guard lock(m_mutex);
    qsizetype n = 0;
    for (const auto &[file, kept] : m_files)
        n += kept.reminding.size();
    return n;
}
