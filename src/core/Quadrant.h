#pragma once

#include <QList>
#include <QString>
#include <optional>

// The four quadrants of the task matrix, stored as the numbers 1 to 4.
enum class Quadrant
{
    doNow = 1,
    plan = 2,
    delegate = 3,
    drop = 4
};

namespace Quadrants {
std::optional<Quadrant> fromNumber(qint64 number);
inline int number(Quadrant q)
{
    return static_cast<int>(q);
}
const QList<Quadrant> &all();
// The string-table keys of its title ("q1") and description ("s1").
QString titleKey(Quadrant q);
QString subtitleKey(Quadrant q);
} // namespace Quadrants
