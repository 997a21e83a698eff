#pragma once

#include "MatrixTask.h"

#include <QList>

// Joins the task list in memory with the one another process wrote to the same file, given what the file held
// when this side last read or wrote it (`base`). Per id: a task only one side changed takes that side's copy;
// when both changed it, the newer `updated` wins, and on a tie a completion beats an open copy. A task one
// side deleted stays deleted unless the other side changed it meanwhile. Tasks new on disk come after ours,
// in the file's order.
namespace TaskMerge {

QList<MatrixTask> merge(const QList<MatrixTask> &base, const QList<MatrixTask> &ours,
                        const QList<MatrixTask> &disk);

} // namespace TaskMerge
