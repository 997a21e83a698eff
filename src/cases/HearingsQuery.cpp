#include "HearingsQuery.h"

#include "Clock.h"
#include "L10n.h"

#include <QLocale>
#include <algorithm>
#include <array>

namespace {

// UTF-16 code units compared in code point order: surrogates belong above U+FFFF.
inline char16_t scalarOrder(char16_t c)
{
    if (c >= 0xD800)
        return c >= 0xE000 ? char16_t(c - 0x800) : char16_t(c + 0x2000);
    return c;
}

QString searchable(const QString &s, const QLocale &locale)
{
    return locale.toLower(s.normalized(QString::NormalizationForm_C));
}

bool matchesLowered(const CourtCase &c, const QString &needle, const QLocale &locale)
{
    const QString joined = QStringList{c.number, c.court,     c.title,  c.judge,
                                       c.plaintiff, c.defendant, c.others, c.notes}
                               .join(u' ');
    return searchable(joined, locale).contains(needle);
}

} // namespace

namespace HearingsQuery {

QDateTime weekEnd()
{
    return Clock::today().addDays(7).startOfDay(Clock::timeZone());
}

bool matches(const CourtCase &c, const QString &search)
{
    if (search.isEmpty())
        return true;
    const QLocale locale = QLocale::system();
    return matchesLowered(c, searchable(search, locale), locale);
}

QList<CourtCase> filtered(const QList<CourtCase> &cases, HFilter filter, const QString &search)
{
    const HFilters::Moment moment = HFilters::Moment::now();
    const QLocale locale = QLocale::system();
    const QString needle = searchable(search, locale);
    QList<CourtCase> out;
    for (const CourtCase &c : cases)
        if (HFilters::includes(filter, c, moment) && (search.isEmpty() || matchesLowered(c, needle, locale)))
            out.append(c);
    return out;
}

int compareNumbers(const QString &a, const QString &b)
{
    const QString x = a.normalized(QString::NormalizationForm_C), y = b.normalized(QString::NormalizationForm_C);
    const qsizetype n = std::min(x.size(), y.size());
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t p = scalarOrder(x[i].unicode()), q = scalarOrder(y[i].unicode());
        if (p != q)
            return p < q ? -1 : 1;
    }
    return x.size() == y.size() ? 0 : (x.size() < y.size() ? -1 : 1);
}

QList<CaseGroup> groups(const QList<CourtCase> &filtered)
{
    static const std::array<const char *, 6> keys{"g.today", "g.tomorrow", "g.week", "g.later", "g.nodate", "g.past"};
    const HFilters::Moment moment = HFilters::Moment::now();
    const QDateTime &end = moment.weekEnd;
    const QDate &today = moment.today;
    struct Entry
    {
        CourtCase c;
        QDateTime sortDate; // the next hearing, or the last one in the past group
    };
    std::array<QList<Entry>, 6> buckets;
    for (const CourtCase &c : filtered) {
        const std::optional<Hearing> next = c.next(moment.dayStart);
        int key;
        QDateTime date;
        if (next) {
            const QDate day = Clock::localDate(next->date);
            key = day == today ? 0 : day == today.addDays(1) ? 1 : next->date < end ? 2 : 3;
            date = next->date;
        } else if (c.hearings.isEmpty()) {
            key = 4;
        } else {
            key = 5;
            date = c.last()->date;
        }
        buckets[key].append({c, date});
    }
    QList<CaseGroup> out;
    for (int k = 0; k < 6; ++k) {
        QList<Entry> &list = buckets[k];
        if (list.isEmpty())
            continue;
        if (k == 5) {
            std::stable_sort(list.begin(), list.end(),
                             [](const Entry &a, const Entry &b) { return a.sortDate > b.sortDate; });
        } else {
            std::stable_sort(list.begin(), list.end(), [](const Entry &a, const Entry &b) {
                // Cases without a next hearing sort as if dated in the distant future.
                if (a.sortDate.isValid() != b.sortDate.isValid())
                    return a.sortDate.isValid();
                if (a.sortDate != b.sortDate)
                    return a.sortDate < b.sortDate;
                return compareNumbers(a.c.number, b.c.number) < 0;
            });
        }
        CaseGroup g;
        g.id = QString::fromLatin1(keys[k]);
        g.title = L(g.id);
        g.cases.reserve(list.size());
        for (const Entry &e : list)
            g.cases.append(e.c);
        out.append(g);
    }
    return out;
}

HearingStats stats(const QList<CourtCase> &cases)
{
    HearingStats s;
    const QDateTime dayStart = Clock::startOfToday();
    const QDateTime end = weekEnd();
    const QDate today = Clock::today();
    for (const CourtCase &c : cases) {
        if (c.archived)
            continue;
        ++s.cases;
        for (const Hearing &h : c.hearings) {
            if (h.postponed || h.date < dayStart)
                continue;
            ++s.upcoming;
            if (h.date < end)
                ++s.week;
            if (Clock::localDate(h.date) == today)
                ++s.today;
        }
    }
    return s;
}

} // namespace HearingsQuery
