/*
 * Edits one case apart from the store by keeping two values, the copy the setters change and the
 * base it started from. load() fills both from the same stored case, and the base never moves
 * afterwards. On save() the stored case is looked up again and merged() compares three sides: a
 * difference between copy and base is the card's change, and the rest comes from the store.
 * Hearings and attachments go through the same comparison item by item, matched by id.
 */
#include "CaseWorkingCopy.h"

#include "Clock.h"
#include "CourtController.h"
#include "L10n.h"

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace {

// The pointer leads into `list` itself, so it holds only while that list lives and is not
// modified.
template <typename T> const T *findId(const QList<T> &list, const QUuid &id)
{
    const auto it = std::find_if(list.cbegin(), list.cend(), [&](const T &x) { return x.id == id; });
    return it == list.cend() ? nullptr : &*it;
}

// Items by id: the stored list in its order, without what the card removed, with what the card changed in the
// card's form (also when it went from the store meanwhile: the user's edit wins), then the card's additions.
template <typename T> QList<T> mergeById(const QList<T> &base, const QList<T> &mine, const QList<T> &stored)
{
    // For example, base [A, B], mine [A edited, B, C] and stored [B, D] give [B, D, A edited, C].
    QList<T> out;
    for (const T &s : stored) {
        const T *b = findId(base, s.id);
        const T *m = findId(mine, s.id);
        if (b && !m)
            continue;
        // An edited item replaces the stored one whole, not field by field.
        out.append(b && m && *m != *b ? *m : s);
    }
    for (const T &m : mine) {
        if (findId(out, m.id))
            continue;
        const T *b = findId(base, m.id);
        // An item the card left unchanged but the store no longer has fails both tests, so it
        // stays removed.
        if (!b || m != *b)
            out.append(m);
    }
    return out;
}

} // namespace

CaseWorkingCopy::CaseWorkingCopy(const QUuid &caseId)
    : m_caseId(caseId), m_copy(CourtCase::blank()), m_base(m_copy)
{
}

bool CaseWorkingCopy::load(const QList<CourtCase> &cases)
{
    // A second load would overwrite the edits and move the base they are measured against.
    if (m_loaded)
        return true;
    if (const CourtCase *c = findId(cases, m_caseId)) {
        m_copy = *c;
        m_base = *c;
        m_loaded = true;
    }
    return m_loaded;
}

QString CaseWorkingCopy::field(CaseField field) const
{
    return CaseFields::get(m_copy, field);
}

void CaseWorkingCopy::setField(CaseField field, const QString &value)
{
    CaseFields::set(m_copy, field, value);
}

QString CaseWorkingCopy::title() const
{
    return m_copy.number.isEmpty() ? L(u"case.card"_s) : m_copy.number;
}

QList<Hearing> CaseWorkingCopy::hearings() const
{
    return m_copy.sortedHearings();
}

Hearing CaseWorkingCopy::hearing(const QUuid &id) const
{
    if (const Hearing *h = findId(m_copy.hearings, id))
        return *h;
    return Hearing::create(Clock::now(), true);
}

void CaseWorkingCopy::setHearing(const Hearing &h)
{
    const auto it = std::find_if(m_copy.hearings.begin(), m_copy.hearings.end(),
                                 [&](const Hearing &x) { return x.id == h.id; });
    if (it != m_copy.hearings.end())
        *it = h;
}

QUuid CaseWorkingCopy::addHearing()
{
    const Hearing h = Hearing::create(CourtController::defaultHearing(), true);
    m_copy.hearings.append(h);
    return h.id;
}

void CaseWorkingCopy::removeHearing(const QUuid &id)
{
    m_copy.hearings.removeIf([&](const Hearing &h) { return h.id == id; });
}

void CaseWorkingCopy::removeAttachment(const QUuid &id)
{
    m_copy.attachments.removeIf([&](const CaseAttachment &a) { return a.id == id; });
}

QDateTime CaseWorkingCopy::toWallClock(const QDateTime &instant)
{
    const QDateTime local = instant.toTimeZone(Clock::timeZone());
    // In a zone at UTC+2, 08:00 UTC becomes 10:00 labelled UTC, and fromWallClock() turns that
    // back into 08:00 UTC.
    return QDateTime(local.date(), local.time(), Qt::UTC);
}

QDateTime CaseWorkingCopy::fromWallClock(const QDateTime &wall)
{
    return QDateTime(wall.date(), wall.time(), Clock::timeZone()).toUTC();
}

Hearing CaseWorkingCopy::withWallClock(Hearing h, const QDateTime &wall)
{
    // The kept time is read in the user's zone because fromWallClock() interprets it there.
    const QTime time = h.hasTime ? wall.time() : toWallClock(h.date).time();
    h.date = fromWallClock(QDateTime(wall.date(), time, Qt::UTC));
    return h;
}

std::optional<CourtCase> CaseWorkingCopy::merged(const std::optional<CourtCase> &stored) const
{
    if (!stored)
        return std::nullopt;
    CourtCase out = *stored;
    for (CaseField f : CaseFields::all()) {
        const QString mine = CaseFields::get(m_copy, f);
        // The comparison is with the base, not with the store, so a value typed back to what it
        // was counts as untouched and the stored one stays.
        if (mine != CaseFields::get(m_base, f))
            CaseFields::set(out, f, mine);
    }
    if (m_copy.notes != m_base.notes)
        out.notes = m_copy.notes;
    if (m_copy.archived != m_base.archived)
        out.archived = m_copy.archived;
    out.hearings = mergeById(m_base.hearings, m_copy.hearings, stored->hearings);
    out.attachments = mergeById(m_base.attachments, m_copy.attachments, stored->attachments);
    return out;
}

bool CaseWorkingCopy::save(CaseStore &store) const
{
    if (!m_loaded)
        return false;
    const CourtCase *now = findId(store.cases(), m_caseId);
    const std::optional<CourtCase> out = merged(now ? std::optional<CourtCase>(*now) : std::nullopt);
    if (!out)
        return false;
    store.upsert(*out);
    return true;
}
