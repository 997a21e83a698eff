#pragma once

#include "Lang.h"

#include <QDateTime>
#include <QString>

// Dates and times as the interface language writes them, through ICU: a skeleton ("dMMMM", "EEEEdMMMM",
// "Hm", "yMMMd") becomes the locale's own pattern, in the user's time zone.
namespace DateText {
QString format(const QDateTime &instant, const QString &skeleton, Lang lang = Langs::current());
QString longDate(const QDateTime &instant, Lang lang = Langs::current());   // 12 March 2025
QString dayMonth(const QDateTime &instant, Lang lang = Langs::current());   // 12 March
QString weekdayDay(const QDateTime &instant, Lang lang = Langs::current()); // Wednesday, 12 March
QString time(const QDateTime &instant, Lang lang = Langs::current());       // 10:30
QString shortDateTime(const QDateTime &instant, Lang lang = Langs::current());
// Whether the language writes times on a 12-hour clock (as the hearing list and the desk clock show them).
bool twelveHour(Lang lang = Langs::current());
} // namespace DateText
