/*
 * Decides which cases the hearings table shows, splits them into ordered date groups and counts
 * them. The functions keep no state of their own: filtered() narrows a case list, groups() takes
 * such a narrowed list, and stats() counts from the list it is given. A pass over a list reads the
 * moment once, before its loop, so all its cases are judged against the same instant even if
 * midnight falls during the pass.
 */
#include "HearingsQuery.h"

#include "CaseKeys.h"
#include "Clock.h"
#include "L10n.h"

#include <QLocale>
#include <algorithm>
#include <array>

namespace HearingsQuery {

// With today the 10th this gives the 18th at 00:00, so the whole of the 17th lies before it.
QDateTime weekEnd()
{
    // The end of the seventh day: a hearing the row counts down as "7 days left" is within the week.
    return Clock::today().addDays(8).startOfDay(Clock::timeZone());
}

bool matches(const CourtCase &c, const QString &search)
{
    if (search.isEmpty())
        return true;
    const QLocale locale = QLocale::system();
    return CaseKeys::searchText(c, locale).contains(CaseKeys::searchable(search, locale));
}

QList<CourtCase> filtered(const QList<CourtCase> &cases, HFilter filter, const QString &search)
{
    const HFilters::Moment moment = HFilters::Moment::now();
    const QLocale locale = QLocale::system();
    const QString needle = CaseKeys::searchable(search, locale);
    QList<CourtCase> out;
    // The filter is asked first, so the search text is built just for cases that pass it, and not
    // at all without a search.
    for (const CourtCase &c : cases)
        if (HFilters::includes(filter, c, moment) &&
            (search.isEmpty() || CaseKeys::searchText(c, locale).contains(needle)))
            out.append(c);
    return out;
}

int compareNumbers(const QString &a, const QString &b)
{
    return CaseKeys::compareComposed(a.normalized(QString::NormalizationForm_C),
                                     b.normalized(QString::NormalizationForm_C));
}

QList<CaseGroup> groups(const QList<CourtCase> &filtered)
{
    const HFilters::Moment moment = HFilters::Moment::now();
    struct Entry
    {
        // Points into the caller's list, which must stay unchanged until the copies are made
        // below.
        const CourtCase *c;
        CaseKeys keys;
    };
    std::array<QList<Entry>, CaseKeys::groupCount> buckets;
    for (const CourtCase &c : filtered) {
        Entry e{&c, {}};
        e.keys.number = c.number.normalized(QString::NormalizationForm_C);
        e.keys.setDay(c, moment);
        // The bucket is read from the keys, so setDay() has to come first.
        buckets[e.keys.group].append(std::move(e));
    }
    QList<CaseGroup> out;
    for (int k = 0; k < CaseKeys::groupCount; ++k) {
        QList<Entry> &list = buckets[k];
        if (list.isEmpty())
            continue;
        // Stable, so cases whose keys compare equal keep their order from the input.
        std::stable_sort(list.begin(), list.end(), [](const Entry &a, const Entry &b) {
            return CaseKeys::compare(a.keys, b.keys) < 0;
        });
        CaseGroup g;
        g.id = CaseKeys::groupId(CaseKeys::Group(k));
        g.title = L(g.id);
        g.cases.reserve(list.size());
        for (const Entry &e : list)
            g.cases.append(*e.c);
        out.append(g);
    }
    return out;
}

HearingStats stats(const QList<CourtCase> &cases)
{
    HearingStats s;
    const HFilters::Moment moment = HFilters::Moment::now();
    CaseKeys k;
    for (const CourtCase &c : cases) {
        if (c.archived)
            continue;
        k.setDay(c, moment);
        ++s.cases;
        s.today += k.todayHearings;
        s.week += k.weekHearings;
        s.upcoming += k.upcomingHearings;
    }
    return s;
}

} // namespace HearingsQuery
