/*
 * Turns a case into the values that lists sort, group, filter, count and search by. of() fills the
 * parts that depend on the case alone and then calls setDay() for those that depend on the day, so
 * a new day needs only setDay() again. Search texts and needles must both go through searchable()
 * with the same locale, since contains() compares plain code units.
 */
#include "CaseKeys.h"

#include "RecordFields.h"

#include <QStringList>

namespace {

// UTF-16 code units compared in code point order: surrogates belong above U+FFFF.
inline char16_t scalarOrder(char16_t c)
{
    // Swaps the two top ranges without overlap: 0xE000 to 0xFFFF moves down to 0xD800, and
    // surrogates move up to 0xF800. So 0xFFFD becomes 0xF7FD and sorts below 0xD83D, which becomes
    // 0xF83D.
    if (c >= 0xD800)
        return c >= 0xE000 ? char16_t(c - 0x800) : char16_t(c + 0x2000);
    return c;
}

// Shares the text when composing changes nothing, as with most texts.
QString composed(const QString &s)
{
    QString n = s.normalized(QString::NormalizationForm_C);
    return n == s ? s : n;
}

} // namespace

CaseKeys CaseKeys::of(const CourtCase &c, const HFilters::Moment &moment, const QLocale &locale,
                      Search search)
{
    CaseKeys k;
    if (search == Search::now)
        k.search = searchText(c, locale);
    k.number = composed(c.number);
    k.content = contentHash(c);
    k.setDay(c, moment);
    return k;
}

void CaseKeys::setDay(const CourtCase &c, const HFilters::Moment &moment)
{
    // As HFilters::includes decides, from the one next hearing worked out here.
    const Hearing *next = c.nextAt(moment.dayStart);
    const auto bit = [](HFilter f) { return quint8(1u << int(f)); };
    filters = 0;
    if (c.archived) {
        filters = bit(HFilter::archive);
    } else {
        filters = bit(HFilter::all);
        if (next) {
            filters |= bit(HFilter::upcoming);
            if (next->date < moment.tomorrowStart)
                filters |= bit(HFilter::today);
            if (next->date < moment.weekEnd)
                filters |= bit(HFilter::week);
        } else if (!c.hearings.isEmpty()) {
            filters |= bit(HFilter::past);
        }
    }

    QDateTime sortDate;
    // Filter bits add up, but a case has one group and the first test that fits wins. When weekEnd
    // equals tomorrowStart, a hearing tomorrow is in the tomorrow group without the week bit.
    if (next) {
        // A next hearing is never before the start of today.
        group = next->date < moment.tomorrowStart   ? today
                : next->date < moment.dayAfterStart ? tomorrow
                : next->date < moment.weekEnd       ? week
                                                    : later;
        sortDate = next->date;
    } else if (c.hearings.isEmpty()) {
        group = nodate;
    } else {
        group = past;
        sortDate = c.lastAt()->date;
    }
    // Last hearings at 1000 and 5000 ms give -1000 and -5000, so the later one sorts first.
    // Validity is tested before the sign, which keeps undated cases at the end.
    dateOrder = !sortDate.isValid() ? std::numeric_limits<qint64>::max()
                : group == past     ? -sortDate.toMSecsSinceEpoch()
                                    : sortDate.toMSecsSinceEpoch();

    todayHearings = weekHearings = upcomingHearings = 0;
    if (c.archived)
        return;
    for (const Hearing &h : c.hearings) {
        // Counts hearings, not cases, and measures from the start of the day, so one held this
        // morning still counts. Hearings today, later this week and next month give 1, 2 and 3 for
        // today, week and upcoming.
        if (h.postponed || h.date < moment.dayStart)
            continue;
        ++upcomingHearings;
        if (h.date < moment.weekEnd)
            ++weekHearings;
        if (h.date < moment.tomorrowStart)
            ++todayHearings;
    }
}

QString CaseKeys::searchable(const QString &s, const QLocale &locale)
{
    return locale.toLower(s.normalized(QString::NormalizationForm_C));
}

bool CaseKeys::contains(QStringView text, QStringView needle)
{
    if (needle.isEmpty())
        return true;
    const QChar first = needle.front();
    const QStringView rest = needle.sliced(1);
    // Negative when the needle is longer than the text; the loop is then skipped.
    const qsizetype last = text.size() - needle.size(); // the last place the needle may start
    for (qsizetype from = 0; from <= last;) {
        const qsizetype at = text.indexOf(first, from);
        if (at < 0 || at > last)
            return false;
        if (text.sliced(at + 1, rest.size()) == rest)
            return true;
        // Moves on by one unit only, so overlapping starts are found: "aab" in "aaab" fails at 0
        // and matches at 1.
        from = at + 1;
    }
    return false;
}

QString CaseKeys::searchText(const CourtCase &c, const QLocale &locale)
{
    // Every text of the case itself, in the order of its fields.
    QStringList texts;
    RecordFields::forEach<CourtCase>([&](const auto &f) {
        // Picks fields by type, so a further QString field listed in RecordFields becomes
        // searchable by itself.
        if constexpr (std::is_same_v<typename std::decay_t<decltype(f)>::Type, QString>)
            texts.append(c.*f.member);
    });
    return searchable(texts.join(u' '), locale);
}

QString CaseKeys::groupId(Group g)
{
    // Must stay in the order of Group, whose value is the index.
    static const char *const ids[] = {"g.today", "g.tomorrow", "g.week", "g.later", "g.nodate", "g.past"};
    return QString::fromLatin1(ids[g]);
}

size_t CaseKeys::contentHash(const CourtCase &c)
{
    return RecordFields::hash(c, 0, RecordFields::exact);
}

int CaseKeys::compareComposed(QStringView x, QStringView y)
{
    const qsizetype n = std::min(x.size(), y.size());
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t p = scalarOrder(x[i].unicode()), q = scalarOrder(y[i].unicode());
        if (p != q)
            return p < q ? -1 : 1;
    }
    // With an equal beginning the shorter text comes first: "12" before "123". Digits are not read
    // as numbers, so "10" precedes "9".
    return x.size() == y.size() ? 0 : (x.size() < y.size() ? -1 : 1);
}
