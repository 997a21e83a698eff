/*
 * Turns upcoming hearings into rows of finished text. rows() cuts the list to what the widget size
 * holds and calls row() for each item, which takes the day from DateText and the time from an ICU
 * formatter kept per thread. Both the time and the test for today go by Clock, so they agree on
 * the time zone.
 */
#include "HearingsLayout.h"

#include "Clock.h"
#include "DateText.h"

#include <unicode/dtptngen.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>

#include <memory>

namespace {

// Hour and minute as the system's own locale writes them (with a day-period marker where it uses one): the
// skeleton "jm" of the process's default locale.
QString systemTime(const QDateTime &instant)
{
    // Built once per thread, as an ICU formatter must not be used by two threads at once. A failed
    // build leaves it null for the thread's life, and times then fall back to "HH:mm".
    thread_local std::unique_ptr<icu::SimpleDateFormat> formatter = [] {
        UErrorCode status = U_ZERO_ERROR;
        const icu::Locale &locale = icu::Locale::getDefault();
        std::unique_ptr<icu::DateTimePatternGenerator> generator(
            icu::DateTimePatternGenerator::createInstance(locale, status));
        if (U_FAILURE(status))
            return std::unique_ptr<icu::SimpleDateFormat>();
        const icu::UnicodeString pattern = generator->getBestPattern(icu::UnicodeString(u"jm"), status);
        auto f = std::make_unique<icu::SimpleDateFormat>(pattern, locale, status);
        return U_FAILURE(status) ? std::unique_ptr<icu::SimpleDateFormat>() : std::move(f);
    }();
    const QDateTime local = instant.toTimeZone(Clock::timeZone());
    if (!formatter)
        return local.time().toString(QStringLiteral("HH:mm"));
    // The kept formatter would hold on to an earlier zone, so it is set on each call;
    // adoptTimeZone() takes ownership of the new object.
    const QByteArray zone = Clock::timeZone().id();
    formatter->adoptTimeZone(icu::TimeZone::createTimeZone(icu::UnicodeString::fromUTF8(zone.constData())));
    icu::UnicodeString out;
    formatter->format(static_cast<UDate>(instant.toMSecsSinceEpoch()), out);
    // Both string types hold UTF-16, so the units are copied unchanged, with the length given
    // because the buffer need not end in a null.
    return QString(reinterpret_cast<const QChar *>(out.getBuffer()), out.length());
}

} // namespace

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
    // Without a time of day, `today` stays false even for a hearing held today.
    if (item.hearing.hasTime) {
        // The system's own time format, not the interface language's.
        r.time = systemTime(date);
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
    // Eight items in the medium size give min(8, 3) = 3 rows; an empty list gives none.
    const qsizetype n = qMin<qsizetype>(items.size(), rowLimit(family));
    for (qsizetype i = 0; i < n; ++i)
        out.append(row(items.at(i), family));
    return out;
}

} // namespace HearingsLayout
