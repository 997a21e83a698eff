/*
 * Tests each task against every filter, so one task can raise several counts and their sum may
 * exceed the list's length.
 */
#include "SidebarCounts.h"

namespace SidebarCounts {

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
