#include "CourtCase.h"

#include "Clock.h"
#include "RecordFields.h"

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
    return RecordFields::same(a, b);
}

size_t qHash(const CourtCase &c, size_t seed)
{
    return RecordFields::hash(c, seed);
}
