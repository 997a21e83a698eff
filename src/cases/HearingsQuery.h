#pragma once

#include "HFilter.h"

#include <QList>
#include <QString>

// One date section of the hearings table.
struct CaseGroup
{
    QString id; // "g.today", "g.tomorrow", "g.week", "g.later", "g.nodate", "g.past"
    QString title;
    QList<CourtCase> cases;
};

// The four numbers under the hearings table, over every case of the store.
struct HearingStats
{
    int today = 0;
    int week = 0;
    int upcoming = 0;
    int cases = 0;
};

// The logic of the hearings section: search, date groups and statistics, evaluated afresh from the case list,
// the filter, the search text and the clock.
namespace HearingsQuery {
// Local midnight at the end of the seventh day after today.
QDateTime weekEnd();
QList<CourtCase> filtered(const QList<CourtCase> &cases, HFilter filter, const QString &search);
bool matches(const CourtCase &c, const QString &search);
QList<CaseGroup> groups(const QList<CourtCase> &filtered);
HearingStats stats(const QList<CourtCase> &cases);
// Case numbers by Unicode scalar values after canonical composition: "A40-100" before "A40-99".
int compareNumbers(const QString &a, const QString &b);
} // namespace HearingsQuery
