#include "ReminderCases.h"

#include "CaseStore.h"
#include "HearingReminders.h"

#include <algorithm>
#include <limits>

namespace {
// A reminder comes at the latest on the hearing's own day (09:00 for one without a time of day, whose stored
// instant may be the midnight of a zone half a day away): a hearing more than this before now has none left.
constexpr qint64 pastMargin = 3 * 86400;
// A hearing this far ahead still has its soon reminder to come, so it takes a place in a pass.
constexpr qint64 surelyComing = 2 * 86400;

bool mayRemind(const Hearing &h, const QDateTime &from)
{
    return !h.postponed && h.date > from;
}

bool mayRemind(const CourtCase &c, const QDateTime &from)
{
    return !c.archived && std::any_of(c.hearings.begin(), c.hearings.end(),
                                      [&](const Hearing &h) { return mayRemind(h, from); });
}
} // namespace

QList<CourtCase> ReminderCases::gather(const QList<Source> &sources, const QDateTime &now)
{
    const QDateTime from = now.addSecs(-pastMargin);
    QList<CourtCase> out;
    QSet<QUuid> seen;
    for (const Source &source : sources) {
        if (source.open) {
            forget(source.file);
            for (const CourtCase &c : *source.open) {
                if (seen.contains(c.id))
                    continue;
                seen.insert(c.id);
                if (mayRemind(c, from))
                    out.append(c);
            }
            continue;
        }
        std::optional<Kept> file = kept(source.file, now, seen);
        if (file && !serves(*file, seen, now)) {
            // Too many of the kept hearings have passed, or a case that was left out for an earlier list's
            // copy is its own now: read the file again for this pass's lists.
            {
                std::lock_guard lock(m_mutex);
                m_files.erase(source.file);
            }
            file = kept(source.file, now, seen);
        }
        if (!file)
            continue;
        for (const KeptCase &c : file->cases)
            if (!seen.contains(c.id))
                out.append(toCase(*file, c));
        for (const QUuid &id : file->ids)
            seen.insert(id);
    }
    return out;
}

bool ReminderCases::serves(const Kept &kept, const QSet<QUuid> &seen, const QDateTime &now)
{
    for (const QUuid &id : kept.shadowed)
        if (!seen.contains(id))
            return false;
    if (!kept.truncated)
        return true;
    // Each of these brings at least one reminder; with enough of them the left-out farther hearings cannot
    // make it into a pass.
    const QDateTime coming = now.addSecs(surelyComing);
    const qint64 comingMs = coming.toMSecsSinceEpoch();
    int count = 0;
    for (const KeptCase &c : kept.cases) {
        if (seen.contains(c.id))
            continue;
        for (qsizetype i = c.firstHearing; i < c.firstHearing + c.hearingCount; ++i)
            if (kept.hearings.at(i).date > comingMs && ++count >= HearingReminders::maxPerPass)
                return true;
    }
    return false;
}

ReminderCases::Kept ReminderCases::build(const QList<CourtCase> &cases, const QSet<QUuid> &seen,
                                         const QDateTime &now)
{
    // Every hearing up to `coming` is kept (each may still remind); of the later ones only the nearest.
    const QDateTime from = now.addSecs(-pastMargin);
    const QDateTime coming = now.addSecs(surelyComing);
    Kept out;
    out.readAt = now;
    out.ids.reserve(cases.size());
    QSet<QUuid> ids;
    QList<const CourtCase *> candidates;
    QList<qint64> dates;
    for (const CourtCase &c : cases) {
        if (ids.contains(c.id))
            continue; // within a file, too, the first copy is the case
        ids.insert(c.id);
        out.ids.append(c.id);
        if (seen.contains(c.id)) {
            out.shadowed.insert(c.id);
            continue;
        }
        if (!mayRemind(c, from))
            continue;
        candidates.append(&c);
        for (const Hearing &h : c.hearings)
            if (mayRemind(h, from) && h.date > coming)
                dates.append(h.date.toMSecsSinceEpoch());
    }
    qint64 last = std::numeric_limits<qint64>::max();
    if (dates.size() > keptHearings) {
        std::nth_element(dates.begin(), dates.begin() + (keptHearings - 1), dates.end());
        last = dates.at(keptHearings - 1);
        out.truncated = true;
    }
    const auto append = [&](const QString &text) {
        out.texts += text;
        return text.size();
    };
    for (const CourtCase *c : candidates) {
        KeptCase kc;
        kc.id = c->id;
        kc.firstHearing = out.hearings.size();
        for (const Hearing &h : c->hearings) {
            if (!mayRemind(h, from) || (h.date > coming && h.date.toMSecsSinceEpoch() > last))
                continue;
            KeptHearing kh;
            kh.id = h.id;
            kh.date = h.date.toMSecsSinceEpoch();
            kh.hasTime = h.hasTime;
            kh.room = out.texts.size();
            kh.roomLength = append(h.room);
            out.hearings.append(kh);
        }
        kc.hearingCount = out.hearings.size() - kc.firstHearing;
        if (kc.hearingCount == 0)
            continue;
        kc.number = out.texts.size();
        kc.numberLength = append(c->number);
        kc.title = out.texts.size();
        kc.titleLength = append(c->title);
        out.cases.append(kc);
    }
    out.cases.squeeze();
    out.hearings.squeeze();
    out.texts.squeeze();
    return out;
}

CourtCase ReminderCases::toCase(const Kept &kept, const KeptCase &c)
{
    CourtCase out;
    out.id = c.id;
    out.number = kept.texts.mid(c.number, c.numberLength);
    out.title = kept.texts.mid(c.title, c.titleLength);
    out.hearings.reserve(c.hearingCount);
    for (qsizetype i = c.firstHearing; i < c.firstHearing + c.hearingCount; ++i) {
        const KeptHearing &kh = kept.hearings.at(i);
        Hearing h;
        h.id = kh.id;
        h.date = QDateTime::fromMSecsSinceEpoch(kh.date, Qt::UTC);
        h.hasTime = kh.hasTime;
        h.room = kept.texts.mid(kh.room, kh.roomLength);
        out.hearings.append(h);
    }
    return out;
}

std::optional<ReminderCases::Kept> ReminderCases::kept(const QString &file, const QDateTime &now,
                                                       const QSet<QUuid> &seen)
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
        ++m_reads;
    }
    Kept fresh = build(CaseStore::loadFile(file), seen, now);
    fresh.stamp = *stamp;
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
        n += kept.cases.size();
    return n;
}

qsizetype ReminderCases::keptHearingCount() const
{
    std::lock_guard lock(m_mutex);
    qsizetype n = 0;
    for (const auto &[file, kept] : m_files)
        n += kept.hearings.size();
    return n;
}

int ReminderCases::reads() const
{
    std::lock_guard lock(m_mutex);
    return m_reads;
}
