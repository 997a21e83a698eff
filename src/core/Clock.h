#pragma once

#include <QDate>
#include <QDateTime>
#include <QTimeZone>
#include <optional>

// The one source of "now", "today" and the user's time zone. Tests pin the time and zone so that
// countdowns, backups and reminders can be checked on any day of the year.
class Clock
{
public:
    static QDateTime now();      // UTC instant, with milliseconds
    static QTimeZone timeZone(); // the user's time zone
    static QDateTime localNow(); // now() in timeZone()
    static QDate today();        // the calendar day of localNow()
    static QDateTime
    startOfToday(); // midnight of today (or the first moment of the day where midnight is skipped)
    static QDateTime startOfDay(const QDateTime &instant);
    static QDate localDate(const QDateTime &instant);
    // Reads the system's zone again at the next question (it is otherwise kept for a minute); for whoever
    // learns that the zone setting changed.
    static void refreshTimeZone();

    // Test hooks: a fixed instant and zone; std::nullopt returns to the system clock and zone.
    static void setNow(std::optional<QDateTime> fixed);
    static void advance(qint64 seconds);
    static void setTimeZone(std::optional<QTimeZone> zone);
};
