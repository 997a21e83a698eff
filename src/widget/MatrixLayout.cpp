/*
 * Sorts the open tasks into one card for each quadrant the widget size shows. cards() passes the
 * whole list to card() once per quadrant, and file order is kept within each.
 */
#include "MatrixLayout.h"

namespace MatrixLayout {

QList<Quadrant> quadrants(WidgetFamily family)
{
    if (family == WidgetFamily::systemSmall)
        return {Quadrant::doNow};
    return Quadrants::all();
}

int rowLimit(WidgetFamily family)
{
    switch (family) {
    case WidgetFamily::systemSmall:
        return 4;
    case WidgetFamily::systemMedium:
        return 2;
    case WidgetFamily::systemLarge:
        return 5;
    case WidgetFamily::systemExtraLarge:
        return 7;
    }
    return 2;
}

QuadCard card(Quadrant q, const QList<MatrixTask> &tasks, int limit)
{
    QuadCard c;
    c.q = q;
    for (const MatrixTask &t : tasks) {
        if (t.quadrant != q || t.done)
            continue;
        // Counted before the limit is tested: six open tasks with a limit of 4 give openCount 6
        // and four rows.
        ++c.openCount;
        if (c.rows.size() < limit)
            c.rows.append(t);
    }
    return c;
}

QList<QuadCard> cards(const QList<MatrixTask> &tasks, WidgetFamily family)
{
    QList<QuadCard> out;
    for (Quadrant q : quadrants(family))
        out.append(card(q, tasks, rowLimit(family)));
    return out;
}

} // namespace MatrixLayout
