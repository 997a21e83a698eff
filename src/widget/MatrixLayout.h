#pragma once

#include "MatrixTask.h"
#include "WidgetExtension.h"

// What the task-matrix widget shows at each size, free of any drawing.
struct QuadCard
{
    Quadrant q = Quadrant::doNow;
    qsizetype openCount = 0; // every open task of the quadrant, listed or not
    QList<MatrixTask> rows;  // the first open tasks, in file order
};

namespace MatrixLayout {
// The quadrants shown: do now alone in the small size, all four (two rows of two) otherwise.
QList<Quadrant> quadrants(WidgetFamily family);
// How many task rows a card lists at most.
int rowLimit(WidgetFamily family);
QuadCard card(Quadrant q, const QList<MatrixTask> &tasks, int limit);
QList<QuadCard> cards(const QList<MatrixTask> &tasks, WidgetFamily family);
} // namespace MatrixLayout
