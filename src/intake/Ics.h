#pragma once

#include "CourtCase.h"

#include <QList>
#include <QString>

// The hearings calendar (iCalendar 2.0): one event per open hearing of the active cases from 30 days back on,
// each with a reminder a day and two hours before.
namespace Ics {
struct Calendar
{
    QString text;
    int events = 0;
};
Calendar text(const QList<CourtCase> &cases);
// Splits a content line into physical lines of at most 73 bytes, never inside a character.
QString fold(const QString &line);
QString escape(const QString &value);
} // namespace Ics
