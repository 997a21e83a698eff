#pragma once

#include <QDateTime>

namespace Countdown {
// Calendar days from today to the day of `date` in the user's time zone: 0 today, negative for past days.
// A day of 23 or 25 hours is still one day.
int days(const QDateTime &date);
} // namespace Countdown
