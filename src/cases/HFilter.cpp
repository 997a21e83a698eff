/*
 * Turns filters into raw names and labels and back, and decides which cases a filter lets through.
 * includes() judges a case by its next hearing counted from the start of today, against day bounds
 * that a Moment holds for a whole list.
 */
#include "HFilter.h"

#include "Clock.h"
#include "HearingsQuery.h"
#include "L10n.h"

namespace {
// Indexed by the value of HFilter, so the order must match the enum, and fromRaw() counts on six
// entries.
constexpr const char16_t *kRaw[] = {u"all", u"today", u"week", u"upcoming", u"past", u"archive"};
}

namespace HFilters {

const QList<HFilter> &all()
{
    static const QList<HFilter> list{HFilter::all,      HFilter::today, HFilter::week,
                                     HFilter::upcoming, HFilter::past,  HFilter::archive};
    return list;
}

QString raw(HFilter f)
{
    return QString::fromUtf16(kRaw[static_cast<int>(f)]);
}

std::optional<HFilter> fromRaw(const QString &raw)
{
    for (int i = 0; i < 6; ++i)
        if (raw == QStringView(kRaw[i]))
            return static_cast<HFilter>(i);
    return std::nullopt;
}

QString label(HFilter f)
{
    return L(QStringLiteral("hf.") + raw(f));
}

Moment Moment::now()
{
    // Held in UTC: a stored date (UTC) is compared with them without the time zone's rules being looked up
    // again for every comparison.
    const QTimeZone zone = Clock::timeZone();
    const QDate today = Clock::today();
    // Days are added to the date before its start is taken, so days of 23 or 25 hours at a clock
    // change still give the right bounds.
    return {today.startOfDay(zone).toUTC(), today, HearingsQuery::weekEnd().toUTC(),
            today.addDays(1).startOfDay(zone).toUTC(), today.addDays(2).startOfDay(zone).toUTC()};
}

bool includes(HFilter f, const CourtCase &c)
{
    return includes(f, c, Moment::now());
}

bool includes(HFilter f, const CourtCase &c, const Moment &m)
{
    if (f == HFilter::archive)
        return c.archived;
    if (c.archived)
        return false;
    const std::optional<Hearing> next = c.next(m.dayStart);
    switch (f) {
    case HFilter::all:
        return true;
    case HFilter::today:
        return next && Clock::localDate(next->date) == m.today;
    case HFilter::week:
        return next && next->date < m.weekEnd;
    case HFilter::upcoming:
        return next.has_value();
    case HFilter::past:
        // A case with no hearings at all is neither upcoming nor past; only the filter for all
        // shows it.
        return !next && !c.hearings.isEmpty();
    case HFilter::archive:
        break;
    }
    return false;
}

} // namespace HFilters
