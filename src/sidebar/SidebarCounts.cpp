#include "SidebarCounts.h"

namespace SidebarCounts {

QList<qint64> hearings(const QList<CourtCase> &cases)
{
    const QList<HFilter> &filters = HFilters::all();
    const HFilters::Moment moment = HFilters::Moment::now();
    QList<qint64> counts(filters.size(), 0);
    for (const CourtCase &c : cases)
        for (qsizetype i = 0; i < filters.size(); ++i)
            if (HFilters::includes(filters.at(i), c, moment))
                ++counts[i];
    return counts;
}

QList<qint64> tasks(const QList<MatrixTask> &tasks)
{
    const QList<Filter> &filters = Filters::all();
    QList<qint64> counts(filters.size(), 0);
    for (const MatrixTask &t : tasks)
        for (qsizetype i = 0; i < filters.size(); ++i)
            if (Filters::includes(filters.at(i), t))
                ++counts[i];
    return counts;
}

} // namespace SidebarCounts
