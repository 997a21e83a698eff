#pragma once

#include "HFilter.h"

#include <QLocale>
#include <QStringView>
#include <limits>

// What the hearings section derives from one case, worked out once per change of the case rather than on
// every key, layout or paint: its search text, its number for ordering and a hash of its content; and, for
// the day they were taken on, its date group, its place in the group, the filters that include it and what it
// adds to the statistics.
struct CaseKeys
{
    enum Group
    {
        today,
        tomorrow,
        week,
        later,
        nodate,
        past,
        groupCount
    };

    // The eight texts, composed and lower-cased, joined by spaces; null until worked out (a whole list's are
    // worked out after its cases are shown, see CaseIndex::matches).
    QString search;
    QString number;     // composed
    size_t content = 0; // changes when anything shown of the case changes
    // Orders the cases of a group by the next hearing, or the last one in the past group (the latest first):
    // its time, negated in the past group; cases without a date after the others.
    qint64 dateOrder = std::numeric_limits<qint64>::max();
    Group group = nodate;
    quint8 filters = 0; // one bit per HFilter
    quint16 todayHearings = 0, weekHearings = 0, upcomingHearings = 0;

    enum class Search
    {
        now,
        later // the search text is left null
    };
    static CaseKeys of(const CourtCase &c, const HFilters::Moment &moment, const QLocale &locale,
                       Search search = Search::now);
    // Only the parts bound to the day.
    void setDay(const CourtCase &c, const HFilters::Moment &moment);

    bool includes(HFilter f) const { return filters & (1u << int(f)); }
    // `needle` as searchable() makes it; an empty one finds every case. The search text must be there.
    bool matches(const QString &needle) const { return contains(search, needle); }
    // Whether `text` holds `needle`, unit by unit as QStringView::contains says, but quicker for the short
    // needles typed into a search field over every case of a long list: the needle's first unit is looked
    // for with a character search, and only where it stands is the rest compared.
    static bool contains(QStringView text, QStringView needle);

    // Composed and lower-cased, as search texts are compared.
    static QString searchable(const QString &s, const QLocale &locale);
    static QString searchText(const CourtCase &c, const QLocale &locale);
    static QString groupId(Group g); // "g.today", ...
    // What the order within a group reads, small enough to sort by: the date order, then the number (left
    // empty in the past group, whose cases of one date keep their places).
    struct OrderKey
    {
        qint64 date;
        QStringView number;
    };
    OrderKey orderKey() const { return {dateOrder, group == past ? QStringView() : QStringView(number)}; }
    static int compare(const OrderKey &a, const OrderKey &b)
    {
        if (a.date != b.date)
            return a.date < b.date ? -1 : 1;
        return compareComposed(a.number, b.number);
    }
    // The order of two cases of the same group (ties are left to the caller).
    static int compare(const CaseKeys &a, const CaseKeys &b) { return compare(a.orderKey(), b.orderKey()); }
    // Composed strings by Unicode scalar values.
    static int compareComposed(QStringView a, QStringView b);
    // Every text, date and flag of the case as stored, not composed: a text recomposed differently changes
    // the hash too, which costs the views one measuring more and nothing else.
    static size_t contentHash(const CourtCase &c);
};
