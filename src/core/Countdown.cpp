/*
 * Counts the days between two local calendar dates, not elapsed hours; an invalid date gives 0,
 * the same as today.
 */
#include "Countdown.h"

#include "Clock.h"

namespace Countdown {

int days(const QDateTime &date)
{
    if (!date.isValid())
        return 0;
    const QDate target = Clock::localDate(date);
    const QDate today = Clock::today();
    if (!target.isValid() || !today.isValid())
        return 0;
    return static_cast<int>(today.daysTo(target));
}

} // namespace Countdown
