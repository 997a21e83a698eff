#include "CourtCase.h"

#include "Clock.h"
#include "TextEquality.h"

#include <QHash>
#include <algorithm>

CourtCase CourtCase::blank()
{
    CourtCase c;
    c.id = QUuid::createUuid();
    c.created = Clock::now();
    c.updated = c.created;
    return c;
}

QList<Hearing> CourtCase::sortedHearings() const
{
    QList<Hearing> sorted = hearings;
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const Hearing &a, const Hearing &b) { return a.date < b.date; });
    return sorted;
}

std::optional<Hearing> CourtCase::next() const
{
    return next(Clock::startOfToday());
}

std::optional<Hearing> CourtCase::next(const QDateTime &dayStart) const
{
    const Hearing *h = nextAt(dayStart);
    return h ? std::optional<Hearing>(*h) : std::nullopt;
}

const Hearing *CourtCase::nextAt(const QDateTime &dayStart) const
{
    const Hearing *best = nullptr;
    // The earliest qualifying date; among equal dates the one stored first (as a stable sort would give).
    for (const Hearing &h : hearings) {
        if (h.postponed || h.date < dayStart)
            continue;
        if (!best || h.date < best->date)
            best = &h;
    }
    return best;
}

std::optional<Hearing> CourtCase::last() const
{
    const Hearing *h = lastAt();
    return h ? std::optional<Hearing>(*h) : std::nullopt;
}

const Hearing *CourtCase::lastAt() const
{
    const Hearing *best = nullptr;
    // The last element of the stable sort: the latest date, and among equal dates the one stored last.
    for (const Hearing &h : hearings) {
        if (!best || !(h.date < best->date))
            best = &h;
    }
    return best;
}

bool operator==(const CourtCase &a, const CourtCase &b)
{
    using TextEquality::same;
    return a.id == b.id && same(a.number, b.number) && same(a.court, b.court) && same(a.title, b.title) &&
           same(a.judge, b.judge) && same(a.plaintiff, b.plaintiff) && same(a.defendant, b.defendant) &&
           same(a.others, b.others) && same(a.notes, b.notes) && a.hearings == b.hearings &&
           a.attachments == b.attachments && a.archived == b.archived && a.created == b.created &&
           a.updated == b.updated;
}

size_t qHash(const CourtCase &c, size_t seed)
{
    using TextEquality::hash;
    QtPrivate::QHashCombine combine;
    seed = combine(seed, c.id);
    for (const QString *s :
         {&c.number, &c.court, &c.title, &c.judge, &c.plaintiff, &c.defendant, &c.others, &c.notes})
        seed = hash(*s, seed);
    for (const Hearing &h : c.hearings)
        seed = combine(seed, qHash(h));
    for (const CaseAttachment &a : c.attachments)
        seed = combine(seed, qHash(a));
    seed = combine(seed, c.archived);
    seed = combine(seed, c.created.toMSecsSinceEpoch());
    return combine(seed, c.updated.toMSecsSinceEpoch());
}
