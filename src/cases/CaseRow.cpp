#include "CaseRow.h"

#include "Clock.h"
#include "Countdown.h"
#include "DateText.h"
#include "L10n.h"

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace {

QString orDash(const QString &s)
{
    return s.isEmpty() ? u"—"_s : s;
}

} // namespace

int CaseRow::postponements(const CourtCase &c)
{
    return int(
        std::count_if(c.hearings.cbegin(), c.hearings.cend(), [](const Hearing &h) { return h.postponed; }));
}

CaseRow::Ink CaseRow::urgencyOf(int days)
{
    if (days <= 6)
        return Ink::doNow;
    if (days <= 14)
        return Ink::warning;
    return Ink::primary;
}

CaseRow CaseRow::of(const CourtCase &c, Lang lang, bool dates)
{
    CaseRow row;
    const std::optional<Hearing> next = c.next();
    const std::optional<Hearing> shown = next ? next : c.last();
    if (next) {
        const int days = std::max(0, Countdown::days(next->date));
        row.urgency = urgencyOf(days);
        row.badgeInk = row.urgency;
        row.timeInk = row.urgency;
        row.badge = days == 0   ? L(u"t.today"_s)
                    : days == 1 ? L(u"t.tomorrow"_s)
                                : Lplural(u"cd.days"_s, days);
    } else {
        row.urgency = Ink::secondaryFaint;
        row.badgeInk = Ink::secondary;
        row.timeInk = Ink::primary;
        row.badge = L(u"t.past"_s);
    }
    row.hasHearing = shown.has_value();
    if (shown) {
        const QDateTime &at = shown->date;
        if (dates) {
            row.day = DateText::format(at, u"dMMM"_s, lang);
            const bool thisYear = Clock::localDate(at).year() == Clock::today().year();
            row.weekday = DateText::format(at, thisYear ? u"EEEE"_s : u"yEEE"_s, lang);
            if (shown->hasTime)
                row.time = DateText::format(at, u"jmm"_s, lang);
        } else {
            row.day = row.weekday = u"·"_s;
            if (shown->hasTime)
                row.time = row.day;
        }
        if (!shown->room.isEmpty())
            row.room = L(u"room"_s) + u' ' + shown->room;
        row.kind = shown->kind;
    } else {
        row.noDate = L(u"noDate"_s);
    }
    if (const int n = postponements(c); n > 0)
        row.postponed = L(u"postponedN"_s) + u' ' + QString::number(n);

    row.number = orDash(c.number);
    row.court = c.court;
    row.subject = orDash(c.title);
    row.judge = orDash(c.judge);
    const std::pair<const char16_t *, const QString *> parties[] = {
        {u"cf.plaintiff", &c.plaintiff}, {u"cf.defendant", &c.defendant}, {u"cf.others", &c.others}};
    for (const auto &[key, value] : parties)
        if (!value->isEmpty())
            row.parties.append({L(QString::fromUtf16(key)) + u": "_s, *value});
    return row;
}
