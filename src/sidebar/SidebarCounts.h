#pragma once

#include "CourtCase.h"
#include "Filter.h"
#include "HFilter.h"
#include "MatrixTask.h"

#include <QList>

// How many items each sidebar filter row holds: over the whole list, whatever the search says. The day and
// week are taken once per call.
namespace SidebarCounts {
// One count per HFilter, in HFilters::all() order.
QList<qint64> hearings(const QList<CourtCase> &cases);
// One count per Filter, in Filters::all() order; done tasks count like open ones.
QList<qint64> tasks(const QList<MatrixTask> &tasks);
} // namespace SidebarCounts
