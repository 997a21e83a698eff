#pragma once

#include "CourtCase.h"
#include "Lang.h"
#include "ReminderRequest.h"

#include <QDate>
#include <QList>
#include <QTime>
#include <QTimeZone>

// The reminders of coming hearings: one on the evening before (18:00), one shortly before (2 hours before a
// hearing with a time of day, 09:00 on the day for one without). Pure functions of the cases, the time and
// the zone, so one pass can be rebuilt from scratch whenever anything changed.
namespace HearingReminders {

enum class Kind
{
    eve,
    soon
};

inline constexpr int maxPerPass = 60;
inline constexpr qint64 soonBeforeSecs = 7200;

// "hearing-" + upper-case hearing id + "-eve" / "-soon": the same hearing always gets the same identifiers.
QString prefix();
QString identifier(const QUuid &hearing, Kind kind);

// The instant of a local wall-clock time. A time skipped by a clock change gives the first moment after the
// gap; a time that happens twice gives its first occurrence.
QDateTime atWallClock(QDate day, QTime time, const QTimeZone &zone);
// Fire times are instants: the evening and morning ones are wall-clock times of the hearing's day in `zone`,
// so a pass must run again when the zone changes.
QDateTime eveTime(const Hearing &h, const QTimeZone &zone);
QDateTime soonTime(const Hearing &h, const QTimeZone &zone);

QString title(Kind kind, const Hearing &h, Lang lang, const QTimeZone &zone);
// Number, subject and room, each only when not empty, one per line.
QString body(const CourtCase &c, const Hearing &h, Lang lang);

// Every reminder whose time is still to come, of the cases that are not archived and their hearings that are
// not postponed; at most maxPerPass of them, taken from the nearest hearings on (a case's list position
// breaks ties).
QList<ReminderRequest> requests(const QList<CourtCase> &cases, const QDateTime &now, const QTimeZone &zone,
                                Lang lang);

} // namespace HearingReminders
