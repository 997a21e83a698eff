/*
 * Maps quadrants to and from their stored numbers and string-table keys.
 */
#include "Quadrant.h"

namespace Quadrants {

std::optional<Quadrant> fromNumber(qint64 number)
{
    // Checked before the cast, which would narrow a larger number to int: 2^32 + 1 would become 1.
    if (number < 1 || number > 4)
        return std::nullopt;
    return static_cast<Quadrant>(number);
}

const QList<Quadrant> &all()
{
    static const QList<Quadrant> list{Quadrant::doNow, Quadrant::plan, Quadrant::delegate, Quadrant::drop};
    return list;
}

QString titleKey(Quadrant q)
{
    return u'q' + QString::number(number(q));
}

QString subtitleKey(Quadrant q)
{
    return u's' + QString::number(number(q));
}

} // namespace Quadrants
