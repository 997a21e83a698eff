#include "HearingsLayout.h"

#include "Clock.h"
#include "DateText.h"

#include <QLocale>

namespace HearingsLayout {

int rowLimit(WidgetFamily family)
{
    switch (family) {
    case WidgetFamily::systemSmall:
        return 2;
    case WidgetFamily::systemMedium:
        return 3;
    case WidgetFamily::systemLarge:
    case WidgetFamily::systemExtraLarge:
        return 7;
    }
    return 3;
}

int dateColumnWidth(WidgetFamily family)
{
    return family == WidgetFamily::systemSmall ? 52 : 64;
}

HearingRow row(const UpcomingHearing &item, WidgetFamily family)
{
    HearingRow r;
    r.hearingID = item.hearing.id;
    const QDateTime &date = item.hearing.date;
    r.day = DateText::format(date, QStringLiteral("MMMd"));
    if (item.hearing.hasTime) {
        // The system's own time format, not the interface language's.
        r.time = QLocale::system().toString(date.toTimeZone(Clock::timeZone()).time(), QLocale::ShortFormat);
        r.today = Clock::localDate(date) == Clock::today();
    }
    r.number = item.c.number.isEmpty() ? item.c.title : item.c.number;
    if (family != WidgetFamily::systemSmall)
        r.subject = item.c.title;
    return r;
}

QList<HearingRow> rows(const QList<UpcomingHearing> &items, WidgetFamily family)
{
    QList<HearingRow> out;
    const qsizetype n = qMin<qsizetype>(items.size(), rowLimit(family));
    for (qsizetype i = 0; i < n; ++i)
        out.append(row(items.at(i), family));
    return out;
}

} // namespace HearingsLayout
