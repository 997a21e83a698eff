/*
 * Splits an instant into the hour, minute and second of a zone; an invalid instant reads as
 * midnight.
 */
#include "ClockTime.h"

#include "Clock.h"
#include "DateText.h"

ClockTime ClockTime::from(const QDateTime &instant, Lang lang, const QTimeZone &zone)
{
    const QTime time = instant.isValid() ? instant.toTimeZone(zone).time() : QTime(0, 0);
    const int hour = time.isValid() ? time.hour() : 0;
    ClockTime t;
    t.m = time.isValid() ? time.minute() : 0;
    t.s = time.isValid() ? time.second() : 0;
    if (DateText::twelveHour(lang)) {
        // Hours 0 and 12 both show as 12, told apart by pm; 13 shows as 1.
        t.h = hour % 12 == 0 ? 12 : hour % 12;
        t.pm = hour > 11;
    } else {
        t.h = hour;
    }
    return t;
}

ClockTime ClockTime::now()
{
    return from(Clock::now(), Langs::current(), Clock::timeZone());
}
