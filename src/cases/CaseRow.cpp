/*
 * Turns a case into the texts and colour roles of its table row. The hearing to show is chosen
 * first, the next one or else the last, and the urgency, badge and date texts follow from it; the
 * plain case fields are copied in afterwards. The fixed words come from a static table per
 * language that has no lock, so calls belong on one thread.
 */
#include "CaseRow.h"

#include "Clock.h"
#include "Countdown.h"
#include "DateText.h"
#include "L10n.h"
#include "Numerals.h"

#include <algorithm>
#include <array>
#include <optional>

using namespace Qt::Literals::StringLiterals;

namespace {

QString orDash(const QString &s)
{
    // A dash keeps the line in place: CasePainting gives an empty text no height.
    return s.isEmpty() ? u"—"_s : s;
}

// The row's words in one language, looked up once: rows are measured by the thousand.
struct Texts
{
    QString today, tomorrow, past, days, noDate, room, postponed;
    QString parties[3];
};

const Texts &texts(Lang lang)
{
    // A slot is filled on first use and kept from then on. The language's number is the index, and
    // at() throws for 16 or more.
    static std::array<std::optional<Texts>, 16> cache;
    std::optional<Texts> &slot = cache.at(static_cast<size_t>(lang));
    if (!slot) {
        auto look = [lang](const QString &key) { return L10n::text(key, lang); };
        slot = Texts{look(u"t.today"_s),
                     look(u"t.tomorrow"_s),
                     look(u"t.past"_s),
                     look(u"cd.days"_s),
                     look(u"noDate"_s),
                     look(u"room"_s),
                     look(u"postponedN"_s),
                     {look(u"cf.plaintiff"_s) + u": "_s, look(u"cf.defendant"_s) + u": "_s,
                      look(u"cf.others"_s) + u": "_s}};
    }
    return *slot;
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
    const Texts &t = texts(lang);
    const std::optional<Hearing> next = c.next();
    const std::optional<Hearing> shown = next ? next : c.last();
    if (next) {
        // A next hearing dated before today counts as today: -1 becomes 0, which gives the "today"
        // badge and the doNow ink.
        const int days = std::max(0, Countdown::days(next->date));
        row.urgency = urgencyOf(days);
        row.badgeInk = row.urgency;
        row.timeInk = row.urgency;
        row.badge = days == 0 ? t.today : days == 1 ? t.tomorrow : L10n::pluralForm(t.days, days, lang);
    } else {
        // Also reached when there are no hearings at all; the painter then shows noDate and leaves
        // the badge out.
        row.urgency = Ink::secondaryFaint;
        row.badgeInk = Ink::secondary;
        row.timeInk = Ink::primary;
        row.badge = t.past;
    }
    row.hasHearing = shown.has_value();
    if (shown) {
        const QDateTime &at = shown->date;
        if (dates) {
            row.day = DateText::format(at, u"dMMM"_s, lang);
            const bool thisYear = Clock::localDate(at).year() == Clock::today().year();
            // Another year: the short weekday, then the year ("Thu, 2027"); a skeleton of the two alone puts
            // the year first in some languages.
            if (thisYear) {
                row.weekday = DateText::format(at, u"EEEE"_s, lang);
            } else {
                const QString comma = lang == Lang::ar ? u"\u060C "_s : u", "_s;
                row.weekday =
                    DateText::format(at, u"EEE"_s, lang) + comma + DateText::format(at, u"y"_s, lang);
            }
            if (shown->hasTime)
                row.time = DateText::format(at, u"jmm"_s, lang);
        } else {
            // The placeholders must be non-empty wherever the real text would be, because the
            // measured height depends on which lines exist. The time therefore stays empty here
            // too when it is unknown.
            row.day = row.weekday = u"·"_s;
            if (shown->hasTime)
                row.time = row.day;
        }
        row.room = Numerals::digits(Hearing::roomLine(shown->room, t.room), lang);
        row.kind = shown->kind;
    } else {
        row.noDate = t.noDate;
    }
    if (const int n = postponements(c); n > 0)
        row.postponed = t.postponed + u' ' + Numerals::number(n, lang);

    row.number = orDash(c.number);
    row.court = c.court;
    row.subject = orDash(c.title);
    row.judge = orDash(c.judge);
    const QString *parties[] = {&c.plaintiff, &c.defendant, &c.others};
    // Empty parties are left out, so a case with just a defendant gets one entry and one with none
    // an empty list.
    for (int i = 0; i < 3; ++i)
        if (!parties[i]->isEmpty())
            row.parties.append({t.parties[i], *parties[i]});
    return row;
}
