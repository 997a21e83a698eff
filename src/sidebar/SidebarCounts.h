#pragma once

#include "Filter.h"
#include "MatrixTask.h"

#include <QList>

// How many tasks each sidebar filter row of the matrix holds: over the whole list, whatever the search says.
// (The hearings rows count from the case index.)
namespace SidebarCounts {
// One count per Filter, in Filters::all() order; done tasks count like open ones.
QList<qint64> tasks(const QList<MatrixTask> &tasks);
} // namespace SidebarCounts
