/*
 * Drops repeated hearings by id, then sorts by date and cuts the list to the limit.
 */
#include "UpcomingHearing.h"

#include <QSet>
#include <algorithm>

QList<UpcomingHearing> UpcomingHearing::nearest(QList<UpcomingHearing> all, qsizetype limit)
{
    QSet<QUuid> seen;
    QList<UpcomingHearing> unique;
    unique.reserve(all.size());
    for (UpcomingHearing &u : all)
        if (!seen.contains(u.hearing.id)) {
            // The id is recorded before the move, which may empty u.
            seen.insert(u.hearing.id);
            unique.append(std::move(u));
        }
    std::stable_sort(unique.begin(), unique.end(), [](const UpcomingHearing &a, const UpcomingHearing &b) {
        return a.hearing.date < b.hearing.date;
    });
    // A negative limit such as -1 becomes 0 and gives an empty list.
    if (unique.size() > limit)
        unique.resize(std::max<qsizetype>(limit, 0));
    return unique;
}
