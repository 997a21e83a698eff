#pragma once

#include "UpcomingHearing.h"
#include "WidgetExtension.h"

// One row of the hearings widget as text, free of any drawing.
struct HearingRow
{
    QUuid hearingID;
    QString day;                    // day and abbreviated month in the interface language
    QString time;                   // hour and minute in the system's own format; empty without a time of day
    bool today = false;             // the time is drawn in the do-now tint rather than the accent colour
    QString number;                 // the case number, or its subject when the number is empty
    std::optional<QString> subject; // the second line, absent in the small size
};

namespace HearingsLayout {
int rowLimit(WidgetFamily family);
int dateColumnWidth(WidgetFamily family);
// The rows for the first rowLimit() items, in entry order, at the moment of the call.
QList<HearingRow> rows(const QList<UpcomingHearing> &items, WidgetFamily family);
HearingRow row(const UpcomingHearing &item, WidgetFamily family);
} // namespace HearingsLayout
