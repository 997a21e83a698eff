/*
 * Checks the hearing filters, groups, counts and search, and the index built over a case store,
 * with the current moment pinned to 15:00 on 26 March 2025 in Berlin. Cases are built from day
 * offsets to that date, so each expected group or count follows from the offset and time alone.
 * The first tests hand plain lists to the query functions. The later ones put lists into a store,
 * edit it and compare its index with a comparison sort or with the index of a second store given
 * the same list. Every test relies on initTestCase having set the clock, and one that moves it
 * must put it back.
 */
#include "CaseIndex.h"
#include "CaseStore.h"
#include "Clock.h"
#include "FileWriter.h"
#include "HearingsQuery.h"
#include "L10n.h"
#include "TestMain.h"

#include <QScopeGuard>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::Literals::StringLiterals;

// Filters, search, date groups and counts of the hearings section, on a fixed clock in Berlin.
class tst_HearingsQuery : public QObject
{
    Q_OBJECT

    QTemporaryDir m_home;
    // Used both for building dates and for the clock, so that "today" and midnight mean the same
    // instants on both sides of a comparison.
    const QTimeZone m_zone{"Europe/Berlin"};
    const QDate m_today{2025, 3, 26}; // the week ahead crosses the change to summer time
    // Marks a case without hearings in the tables that give days as offsets. Zero and negative
    // offsets are real days there, so the mark has to lie far outside them.
    static constexpr int noDate = std::numeric_limits<int>::min();

    // Adds calendar days and then sets the wall time, rather than adding hours. at(8, 00:00) is
    // therefore midnight on 3 April, although only 191 hours pass from midnight on 26 March,
    // because 30 March is an hour short.
    QDateTime at(int dayOffset, QTime t) const { return QDateTime(m_today.addDays(dayOffset), t, m_zone); }

    // The postponed flag goes on every hearing of the case; a mix of postponed and standing
    // hearings has to be set up by hand. An empty list of dates gives a case without hearings.
    CourtCase make(const QString &number, QList<QDateTime> dates, bool postponed = false) const
    {
        CourtCase c = CourtCase::blank();
        c.number = number;
        for (const QDateTime &d : dates) {
            Hearing h = Hearing::create(d);
            h.postponed = postponed;
            c.hearings.append(h);
        }
        return c;
    }

    // Whether `index` is what a fresh index of its store's list would be.
    bool sameAsFresh(const CaseIndex &index, const CaseStore &store) const
    {
        // The second store is local on purpose. Lists are implicitly shared, and any share it
        // takes in the list ends on return, before a caller checks that its next edit left the
        // list at the same address.
        CaseStore fresh(m_home.filePath(u"fresh.json"_s));
        fresh.setCases(store.cases());
        fresh.flush();
        const CaseIndex &other = CaseIndex::of(fresh);
        // Compares addresses, not contents: the index has to read the store's own buffer, and an
        // equal copy would fail here.
        if (index.cases().constData() != store.cases().constData())
            return false;
        // An order is a list of positions in the store's list. Both stores hold the same list, so
        // the positions can be compared directly, and a case in the wrong group or in the wrong
        // place within it shows up as a difference.
        for (int g = 0; g < CaseKeys::groupCount; ++g)
            if (index.order(CaseKeys::Group(g)) != other.order(CaseKeys::Group(g)))
                return false;
        // Filters are visited by their numeric values, 0 to 5. One with a value beyond that would
        // go uncompared, so the bound has to grow with the enumeration.
        for (int f = 0; f < 6; ++f)
            if (index.count(HFilter(f)) != other.count(HFilter(f)))
                return false;
        const HearingStats a = index.stats(), b = other.stats();
        if (a.today != b.today || a.week != b.week || a.upcoming != b.upcoming || a.cases != b.cases)
            return false;
        // The lookup from id to position is checked apart from the orders, since an insertion,
        // removal or reversal shifts positions even for cases that were not edited.
        for (const CourtCase &c : store.cases())
            if (index.position(c.id) != other.position(c.id))
                return false;
        return true;
    }

    static QStringList numbers(const QList<CourtCase> &cases)
    {
        QStringList out;
        for (const CourtCase &c : cases)
            out.append(c.number);
        return out;
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Set before any test creates a store, so that configuration paths following the XDG
        // convention lead into the temporary directory and not to the user's own settings.
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_home.path()));
        Langs::setCurrent(Lang::en);
        Clock::setTimeZone(m_zone);
        // Mid-afternoon, so that today has hearings on both sides of the current moment: 9:00 is
        // already over and 16:00 is still to come, and both have to count as today's.
        Clock::setNow(at(0, QTime(15, 0)));
    }

    void filtersAndGroups_data()
    {
        QTest::addColumn<QList<QDateTime>>("dates");
        QTest::addColumn<bool>("postponed");
        QTest::addColumn<QString>("group");
        QTest::addColumn<QStringList>("filters"); // the filters that include the case
        // The hearing began six hours before the fixed moment, yet it is upcoming and not past:
        // the limit is the start of today, not the current time.
        QTest::newRow("this morning") << QList<QDateTime>{at(0, QTime(9, 0))} << false << u"g.today"_s
                                      << QStringList{u"all"_s, u"today"_s, u"week"_s, u"upcoming"_s};
        QTest::newRow("tomorrow") << QList<QDateTime>{at(1, QTime(9, 0))} << false << u"g.tomorrow"_s
                                  << QStringList{u"all"_s, u"week"_s, u"upcoming"_s};
        QTest::newRow("seven days on") << QList<QDateTime>{at(7, QTime(10, 0))} << false << u"g.week"_s
                                       << QStringList{u"all"_s, u"week"_s, u"upcoming"_s};
        // One second before the week end, 23:59:59 on 2 April. With the next row it pins the limit
        // as exclusive: midnight itself already belongs to the later group.
        QTest::newRow("just before week end")
            << QList<QDateTime>{at(8, QTime(0, 0)).addSecs(-1)} << false << u"g.week"_s
            << QStringList{u"all"_s, u"week"_s, u"upcoming"_s};
        QTest::newRow("at week end") << QList<QDateTime>{at(8, QTime(0, 0))} << false << u"g.later"_s
                                     << QStringList{u"all"_s, u"upcoming"_s};
        // The date lies three days ahead, but a postponed hearing does not count as coming, so the
        // case falls under past, and the week and upcoming filters leave it out.
        QTest::newRow("all postponed") << QList<QDateTime>{at(3, QTime(9, 0))} << true << u"g.past"_s
                                       << QStringList{u"all"_s, u"past"_s};
        QTest::newRow("yesterday") << QList<QDateTime>{at(-1, QTime(9, 0))} << false << u"g.past"_s
                                   << QStringList{u"all"_s, u"past"_s};
        // A case without hearings is neither upcoming nor past; of the filters, just the one for
        // all cases takes it.
        QTest::newRow("no hearings") << QList<QDateTime>{} << false << u"g.nodate"_s << QStringList{u"all"_s};
    }
    void filtersAndGroups()
    {
        QFETCH(QList<QDateTime>, dates);
        QFETCH(bool, postponed);
        QFETCH(QString, group);
        QFETCH(QStringList, filters);
        // One case goes through every filter, so a row checks the filters that must leave it out
        // as well as those it lists. No row lists the archive filter, which makes each of them a
        // check that an open case stays out of it.
        CourtCase c = make(u"A1"_s, dates, postponed);
        for (HFilter f : HFilters::all())
            QVERIFY2(HFilters::includes(f, c) == filters.contains(HFilters::raw(f)),
                     qPrintable(HFilters::raw(f)));
        const QList<CaseGroup> groups = HearingsQuery::groups({c});
        QCOMPARE(groups.size(), 1);
        QCOMPARE(groups.first().id, group);
        QCOMPARE(groups.first().title, L(group));
        // Archiving overrides the dates: the same case now has to leave every other filter, the
        // one for all cases included, and match the archive alone.
        c.archived = true;
        for (HFilter f : HFilters::all())
            QCOMPARE(HFilters::includes(f, c), f == HFilter::archive);
    }

    void weekEndIsLocalMidnight()
    {
        // 30 March 2025 has 23 hours in Berlin; the week end is still midnight, at the end of the seventh
        // day.
        QCOMPARE(HearingsQuery::weekEnd(), QDateTime(QDate(2025, 4, 3), QTime(0, 0), m_zone));
    }

    void statsCountHearings()
    {
        // Three hearings in one case, to tell counting hearings from counting cases. Both of
        // today's count, 9:00 included although it is over; day 10 is outside the week but still
        // upcoming.
        CourtCase two = make(u"A"_s, {at(0, QTime(9, 0)), at(0, QTime(16, 0)), at(10, QTime(9, 0))});
        CourtCase atEnd = make(u"B"_s, {at(8, QTime(0, 0))});
        CourtCase postponed = make(u"C"_s, {at(2, QTime(9, 0))}, true);
        CourtCase archived = make(u"D"_s, {at(0, QTime(11, 0))});
        archived.archived = true;
        // Today is 2 and the week is 2, both from the first case, as the second hearing list
        // starts exactly at the excluded week end. Upcoming is 3 + 1 = 4. The case count is 3: the
        // postponed case is in it, the archived one is not, and neither adds to the hearing
        // counts.
        const HearingStats s = HearingsQuery::stats({two, atEnd, postponed, archived});
        QCOMPARE(s.today, 2);
        QCOMPARE(s.week, 2);
        QCOMPARE(s.upcoming, 4);
        QCOMPARE(s.cases, 3);
    }

    void search()
    {
        // The leading letter is Cyrillic, not the Latin A used in other tests. The two look alike
        // but are different characters, so retyping one of them would change what a search finds.
        CourtCase c = make(u"А40-12/2025"_s, {});
        c.court = u"Арбитражный суд"_s;
        c.notes = u"Café"_s;
        QVERIFY(HearingsQuery::matches(c, QString()));
        // A search of nothing but a blank finds the case too, as an empty one does.
        QVERIFY(HearingsQuery::matches(c, u" "_s));
        QVERIFY(HearingsQuery::matches(c, u"2025 арбитр"_s)); // spans two fields, any case
        QVERIFY(HearingsQuery::matches(c, u"cafe\u0301"_s));  // decomposed equals composed
        QVERIFY(!HearingsQuery::matches(c, u"cafe "_s));
        QVERIFY(!HearingsQuery::matches(c, u"суд x"_s));
        QCOMPARE(numbers(HearingsQuery::filtered({c, make(u"B"_s, {})}, HFilter::all, u"арбитражный"_s)),
                 QStringList{u"А40-12/2025"_s});
    }

    void orderInsideGroups()
    {
        const QDateTime d = at(3, QTime(10, 0));
        // Four cases share one minute and Z is a minute earlier, so Z leads in spite of its
        // number: the date decides first. Numbers then compare as text, with the empty one first
        // and 100 before 99 because "1" sorts before "9".
        QList<CourtCase> cases{make(u"A40-99/2024"_s, {d}), make(u"A40-100/2024"_s, {d}),
                               make(u"Z"_s, {d.addSecs(-60)}), make(u""_s, {d}), make(u"A40-99/2024"_s, {d})};
        // The two cases numbered 99 differ by title alone; without it the check of their order
        // could not tell them apart.
        cases[4].title = u"second"_s;
        const QList<CaseGroup> g = HearingsQuery::groups(cases);
        QCOMPARE(g.size(), 1);
        QCOMPARE(numbers(g.first().cases),
                 (QStringList{u"Z"_s, u""_s, u"A40-100/2024"_s, u"A40-99/2024"_s, u"A40-99/2024"_s}));
        QVERIFY(g.first().cases.at(4).title == u"second"_s); // equal keys keep the store's order

        // The past runs from the latest date back, so P2, two days ago, comes before P1 and P3,
        // five days ago, which keep their order in the list. Undated cases sort by number, N1
        // before N2, against their order here, and their group stands before the past.
        const QList<CourtCase> past{
            make(u"P1"_s, {at(-5, QTime(9, 0))}), make(u"P2"_s, {at(-2, QTime(9, 0))}),
            make(u"P3"_s, {at(-5, QTime(9, 0))}), make(u"N2"_s, {}), make(u"N1"_s, {})};
        const QList<CaseGroup> g2 = HearingsQuery::groups(past);
        QCOMPARE(g2.size(), 2);
        QCOMPARE(g2.at(0).id, u"g.nodate"_s);
        QCOMPARE(numbers(g2.at(0).cases), (QStringList{u"N1"_s, u"N2"_s}));
        QCOMPARE(numbers(g2.at(1).cases), (QStringList{u"P2"_s, u"P1"_s, u"P3"_s}));
        QVERIFY(HearingsQuery::groups({}).isEmpty());
    }

    // The same hearing seen from just before and just after a midnight: groups and counts move with the day.
    void aroundMidnight_data()
    {
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<QDateTime>("hearing");
        QTest::addColumn<QString>("group");
        QTest::addColumn<int>("today"); // "Hearings today"
        QTest::addColumn<int>("week");  // "In 7 days"
        auto row = [](const char *name, const QDateTime &now, const QDateTime &hearing, const QString &group,
                      int today,
                      int week) { QTest::newRow(name) << now << hearing << group << today << week; };
        const QDateTime midnight = at(1, QTime(0, 0));
        // One second either side of the midnight that opens 27 March. The rows below pair these
        // moments with the same hearing, so what differs between them comes from the change of day
        // alone.
        const QDateTime before = midnight.addSecs(-1), after = midnight.addSecs(1);
        row("tomorrow 00:00, a second before", before, midnight, u"g.tomorrow"_s, 0, 1);
        row("tomorrow 00:00, at midnight", midnight, midnight, u"g.today"_s, 1, 1);
        row("late today, a second before", before, at(0, QTime(23, 30)), u"g.today"_s, 1, 1);
        row("late today, after midnight", after, at(0, QTime(23, 30)), u"g.past"_s, 0, 0);
        // The week end is local midnight after the seventh day: it moves by a whole day at midnight.
        row("week end, a second before", before, at(8, QTime(0, 0)), u"g.later"_s, 0, 0);
        row("week end, after midnight", after, at(8, QTime(0, 0)), u"g.week"_s, 0, 1);
        row("last second of the week", before, at(8, QTime(0, 0)).addSecs(-1), u"g.week"_s, 0, 1);
        // Across the change to summer time (30 March): a 23-hour day, the same calendar rules.
        row("week end after DST, early", after, at(9, QTime(0, 0)), u"g.later"_s, 0, 0);
        // Clocks jump from 2:00 to 3:00 that night, so 3:30 is a valid time only half an hour
        // after the jump.
        row("DST night hearing tomorrow", QDateTime(QDate(2025, 3, 29), QTime(12, 0), m_zone),
            QDateTime(QDate(2025, 3, 30), QTime(3, 30), m_zone), u"g.tomorrow"_s, 0, 1);
    }
    void aroundMidnight()
    {
        QFETCH(QDateTime, now);
        QFETCH(QDateTime, hearing);
        QFETCH(QString, group);
        QFETCH(int, today);
        QFETCH(int, week);
        Clock::setNow(now);
        const CourtCase c = make(u"M1"_s, {hearing});
        const QList<CaseGroup> groups = HearingsQuery::groups({c});
        const HearingStats s = HearingsQuery::stats({c});
        // The clock goes back before the first check, because a failed QCOMPARE returns from the
        // function at once and would leave the moved clock to the tests that follow. Groups and
        // counts are taken before this line for the same reason.
        Clock::setNow(at(0, QTime(15, 0)));
        QCOMPARE(groups.size(), 1);
        QCOMPARE(groups.first().id, group);
        QCOMPARE(s.today, today);
        QCOMPARE(s.week, week);
    }

    void searchScripts_data()
    {
        QTest::addColumn<QString>("search");
        QTest::addColumn<bool>("found");
        QTest::newRow("Armenian, other case") << u"ՎՃՌԱԲԵԿ"_s << true;
        QTest::newRow("Armenian, lower") << u"վճռաբեկ դատարան"_s << true;
        // The first word ends the court and the second begins the title, so the row depends on
        // these two fields standing next to each other in the searched text with one blank
        // between.
        QTest::newRow("Armenian, across fields") << u"դատարան ապառ"_s << true;
        QTest::newRow("Armenian, absent") << u"վերաքննիչ"_s << false;
        QTest::newRow("Cyrillic, upper") << u"ООО «ЛЕСНОЙ"_s << true;
        // Composition is evened out but marks are not dropped: a plain е does not find ё, while е
        // followed by the combining mark does, in the next row.
        QTest::newRow("Cyrillic ё is not е") << u"ежик"_s << false;
        QTest::newRow("Cyrillic ё, decomposed") << u"е\u0308жик"_s << true;
        QTest::newRow("Cyrillic й, decomposed") << u"и\u0306ошкар"_s << true;
        QTest::newRow("Latin diacritics stay") << u"muller"_s << false;
        QTest::newRow("Latin, decomposed") << u"mu\u0308ller"_s << true;
    }
    void searchScripts()
    {
        QFETCH(QString, search);
        QFETCH(bool, found);
        CourtCase c = make(u"Ա-1/2025"_s, {});
        c.court = u"Հայաստանի Հանրապետության վճռաբեկ դատարան"_s;
        c.title = u"Ապառքի բռնագանձում"_s;
        c.judge = u"Ա. Սարգսյան"_s;
        c.plaintiff = u"ООО «Лесной квартал», г. Йошкар-Ола"_s;
        c.defendant = u"Ёжик Müller"_s;
        QCOMPARE(HearingsQuery::matches(c, search), found);
    }

    // The quick substring test of the search gives what QStringView::contains gives.
    void containsAsQString_data()
    {
        // The table holds no expected result. The test asks QStringView for it, so empty and null
        // strings need no rule of their own here.
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("needle");
        QTest::newRow("empty needle") << u"суд"_s << QString();
        QTest::newRow("empty text") << QString() << u"с"_s;
        QTest::newRow("both empty") << QString() << QString();
        QTest::newRow("whole text") << u"лесной"_s << u"лесной"_s;
        QTest::newRow("longer than the text") << u"лес"_s << u"лесной"_s;
        QTest::newRow("at the start") << u"лесной квартал"_s << u"лес"_s;
        QTest::newRow("at the end") << u"лесной квартал"_s << u"тал"_s;
        QTest::newRow("past the end") << u"лесной квартал"_s << u"талы"_s;
        // The needle fits at the third unit. The first two positions also begin with its first
        // letter and fail later, so the search has to go on after a partial match.
        QTest::newRow("first unit often, rest later") << u"ааааб"_s << u"ааб"_s;
        // The last letter matches the needle's first, but no unit is left for the second; the
        // match must fail there without reading past the end.
        QTest::newRow("first unit only at the end") << u"квартал а"_s << u"аб"_s;
        QTest::newRow("a single unit") << u"պարտք"_s << u"տ"_s;
        QTest::newRow("a single unit, absent") << u"պարտք"_s << u"բ"_s;
        QTest::newRow("across a blank") << u"а40-7/2024 арбитражный"_s << u"2024 ар"_s;
        QTest::newRow("a mark after its letter") << u"mu\u0308ller"_s << u"u\u0308"_s;
        QTest::newRow("a mark alone") << u"mu\u0308ller"_s << u"\u0308l"_s;
        QTest::newRow("beyond the plane, found") << u"x\U0001F600y\U0001F601"_s << u"\U0001F601"_s;
        // The needle begins with the second half of a surrogate pair. The test works on UTF-16
        // units, not characters, so it has to be found inside the pair.
        QTest::newRow("beyond the plane, half of it") << u"x\U0001F600y"_s << QString(QChar(0xDE00)) + u"y"_s;
        // Both symbols share their first unit, D83D, and differ in the second, DE00 against DE01,
        // so a match on the first unit alone would be a false find.
        QTest::newRow("beyond the plane, absent") << u"x\U0001F600y"_s << u"\U0001F601"_s;
    }
    void containsAsQString()
    {
        QFETCH(QString, text);
        QFETCH(QString, needle);
        QCOMPARE(CaseKeys::contains(text, needle), QStringView(text).contains(needle));
        // And inside a longer text, where the needle's first unit stands in many places.
        const QString around = u"а"_s.repeated(40) + text + u"а"_s.repeated(40);
        QCOMPARE(CaseKeys::contains(around, needle), QStringView(around).contains(needle));
    }

    // The index sorts a whole list by each case's order key alone: the same order, case by case, as its
    // comparison of two cases gives.
    void indexOrderAsComparison_data()
    {
        QTest::addColumn<QStringList>("numbers");
        QTest::addColumn<QList<int>>("days"); // a hearing that many days from today; none for noDate
        const int one = 3;
        // The two cases numbered "A", at positions 1 and 4, tie on date and number, which leaves
        // their position to decide. "a" and "A" are different numbers.
        QTest::newRow("same date, numbers")
            << QStringList{u"b"_s, u"A"_s, u""_s, u"a"_s, u"A"_s} << QList<int>{one, one, one, one, one};
        // The first two numbers are the same letter, composed and decomposed, and count as equal.
        // The full-width letter and the emoji sort one way by UTF-16 unit and the other way by
        // scalar value.
        QTest::newRow("composition and scalars")
            << QStringList{u"\u00E9"_s, u"e\u0301"_s, u"😀"_s, u"\uFF21"_s, u"e"_s}
            << QList<int>{2, 2, 2, 2, 2};
        QTest::newRow("past keeps places")
            << QStringList{u"P2"_s, u"P1"_s, u"P3"_s, u"P0"_s} << QList<int>{-5, -2, -5, -5};
        // Days 9 and 10 both lie beyond the week end and share a group, where B has the earlier
        // date and A the lower number, so the two rules pull in opposite directions.
        QTest::newRow("dates before numbers")
            << QStringList{u"Z"_s, u"A"_s, u"M"_s, u"B"_s, u"C"_s} << QList<int>{noDate, 10, noDate, 9, 0};
    }
    void indexOrderAsComparison()
    {
        QFETCH(QStringList, numbers);
        QFETCH(QList<int>, days);
        QList<CourtCase> cases;
        for (qsizetype i = 0; i < numbers.size(); ++i)
            cases.append(make(numbers.at(i), days.at(i) == noDate
                                                 ? QList<QDateTime>{}
                                                 : QList<QDateTime>{at(days.at(i), QTime(10, 0))}));
        CaseStore store(m_home.filePath(u"order.json"_s));
        store.setCases(cases);
        const CaseIndex &index = CaseIndex::of(store);
        qsizetype seen = 0;
        for (int g = 0; g < CaseKeys::groupCount; ++g) {
            const QList<qsizetype> &order = index.order(CaseKeys::Group(g));
            QList<qsizetype> compared = order;
            // std::sort does not keep equal elements in place, so ties fall back to the position
            // in the store's list. Without that the result for equal keys would be unspecified and
            // could differ from the index by chance.
            std::sort(compared.begin(), compared.end(), [&](qsizetype a, qsizetype b) {
                const int c = CaseKeys::compare(index.keys(a), index.keys(b));
                return c != 0 ? c < 0 : a < b;
            });
            QCOMPARE(order, compared);
            // The loop above checks order only within each group, and a case absent from all of
            // them would pass it. The total has to match the list as well.
            seen += order.size();
        }
        QCOMPARE(seen, cases.size());
    }

    // The index keeps no copy of the store's list, so an edit changes the list in place; whatever the store
    // does, the index must be what a fresh index of the same list would be.
    void indexFollowsTheStore_data()
    {
        QTest::addColumn<int>("count");
        QTest::newRow("short list, written at once") << 5;
        QTest::newRow("long list, a write under way") << int(CaseStore::backgroundSaveCases) + 5;
    }
    void indexFollowsTheStore()
    {
        QFETCH(int, count);
        QList<CourtCase> cases;
        // Days run from -3 to 5 and repeat every nine cases, which spreads even the short list
        // over past, today and tomorrow.
        for (int i = 0; i < count; ++i)
            cases.append(make(u"N-"_s + QString::number(i), {at(i % 9 - 3, QTime(10, 0))}));
        CaseStore store(m_home.filePath(u"follow.json"_s));
        store.setCases(std::move(cases));
        // Flushed before the gate is set, so that the writes the gate meets are those of the edits
        // below and not the first save.
        store.flush();
        CaseIndex &index = CaseIndex::of(store);
        const auto sameAsFresh = [&] { return this->sameAsFresh(index, store); };

        // A long list is written on a worker, held there while the list is edited.
        QSemaphore release;
        // Declared after the store and the semaphore, so it runs before either is destroyed, also
        // when a failed check returns early. It takes the gate away first and then hands out
        // permits enough for the writes still waiting.
        const auto open = qScopeGuard([&release] {
            FileWriter::setGate({});
            release.release(100);
        });
        const bool held = count >= CaseStore::backgroundSaveCases;
        // The semaphore starts empty and is refilled only at the end. A short list is written at
        // once, on the thread of the test itself, which would then wait here for good; hence no
        // gate for it.
        if (held)
            FileWriter::setGate([&release, &store](const QString &path) {
                // The comparison flushes a second store while the gate is in place. Its file has
                // another path and must pass, or the test would be held up by its own check.
                if (path == store.filePath())
                    release.acquire();
            });
        const CourtCase *before = store.cases().constData();
        // A copy of one case, not of the list: holding the list itself would add a second owner
        // and force the edit below to copy it.
        CourtCase moved = store.cases().at(1);
        moved.hearings.first().date = at(0, QTime(16, 0)); // into another group
        store.upsert(moved);
        QCOMPARE(store.cases().constData(), before); // nobody else held it: edited in place
        QVERIFY(sameAsFresh());
        store.toggleArchive(store.cases().at(2).id);
        // A write under way holds no copy of the list: the edit is made in place all the same.
        QCOMPARE(store.cases().constData(), before);
        QVERIFY(sameAsFresh());
        // No address check from here on, since a list that grows may move to a new buffer.
        store.upsert(make(u"NEW"_s, {at(1, QTime(9, 0))}));
        QVERIFY(sameAsFresh());
        store.remove(store.cases().at(0).id);
        QVERIFY(sameAsFresh());
        QList<CourtCase> reversed = store.cases();
        std::reverse(reversed.begin(), reversed.end());
        store.setCases(reversed);
        QVERIFY(sameAsFresh());
    }

    // A change the index did not see (another follower changed the list again inside the store's signal, so
    // the index hears of the second change first): it starts from a revision the index did not follow, and
    // the index takes the list afresh instead of applying it to what it holds.
    void missedChangeTakenAfresh_data()
    {
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        QTest::newRow("an edit, then another edit") << u"archive 1"_s << u"archive 2"_s;
        QTest::newRow("an edit, then the same case again") << u"archive 1"_s << u"move 1"_s;
        QTest::newRow("an edit, then a case added") << u"archive 1"_s << u"add"_s;
        QTest::newRow("an edit, then a case removed") << u"move 1"_s << u"remove 3"_s;
        QTest::newRow("a case added, then an edit") << u"add"_s << u"archive 2"_s;
        QTest::newRow("the list replaced, then an edit") << u"reverse"_s << u"move 1"_s;
    }
    void missedChangeTakenAfresh()
    {
        QFETCH(QString, first);
        QFETCH(QString, second);
        QList<CourtCase> cases;
        for (int i = 0; i < 6; ++i)
            cases.append(make(u"N-"_s + QString::number(i), {at(i % 3 - 1, QTime(10, 0))}));
        CaseStore store(m_home.filePath(u"missed.json"_s));
        store.setCases(std::move(cases));
        const auto edit = [&store, this](const QString &what) {
            // The position is read against the list as it is when the edit runs. After "reverse",
            // "move 1" therefore moves N-4 and not N-1. "add" and "reverse" carry no position and
            // ignore the zero this gives.
            const qsizetype pos = what.section(u' ', 1).toLongLong();
            if (what.startsWith(u"archive"_s)) {
                store.toggleArchive(store.cases().at(pos).id);
            } else if (what.startsWith(u"move"_s)) {
                CourtCase c = store.cases().at(pos);
                c.hearings.first().date = this->at(5, QTime(9, 0)); // into another group
                store.upsert(c);
            } else if (what == u"add"_s) {
                store.upsert(make(u"NEW"_s, {this->at(0, QTime(18, 0))}));
            } else if (what.startsWith(u"remove"_s)) {
                store.remove(store.cases().at(pos).id);
            } else {
                QList<CourtCase> reversed = store.cases();
                std::reverse(reversed.begin(), reversed.end());
                store.setCases(reversed);
            }
        };
        // Connected before the index: it hears of the first change before the index does.
        bool pending = true;
        connect(&store, &CaseStore::casesChanged, this, [&] {
            // The flag is cleared before the second edit runs, as that edit emits the same signal
            // and would otherwise start itself again without end.
            if (std::exchange(pending, false))
                edit(second);
        });
        // Has to come after the connection above: slots run in the order they were connected, and
        // that order is what makes the index hear the nested second change before the first.
        CaseIndex &index = CaseIndex::of(store);
        QSignalSpy rebuilt(&index, &CaseIndex::rebuilt);
        QSignalSpy changed(&index, &CaseIndex::changed);
        // By the time this returns, both edits are in the store and the index has been told of
        // both, the second one first.
        edit(first);
        QVERIFY(!pending);
        QCOMPARE(rebuilt.count(), 1); // the second change, from a revision it never followed
        QCOMPARE(changed.count(), 0); // the first, announced again after: followed already
        QVERIFY(sameAsFresh(index, store));

        // In step again: the next edit is applied as it comes.
        edit(u"move 2"_s);
        // The spies count from their creation, so an unchanged 1 here means no further rebuild,
        // and the one change is this last edit.
        QCOMPARE(rebuilt.count(), 1);
        QCOMPARE(changed.count(), 1);
        QVERIFY(sameAsFresh(index, store));
    }

    void numbersByScalarValue()
    {
        QVERIFY(HearingsQuery::compareNumbers(u"A40-100/2024"_s, u"A40-99/2024"_s) < 0);
        QVERIFY(HearingsQuery::compareNumbers(u""_s, u"0"_s) < 0);
        QVERIFY(HearingsQuery::compareNumbers(u"a"_s, u"B"_s) > 0);
        // By UTF-16 unit the emoji would come first, as its leading unit D83D is below FF21. By
        // scalar value FF21 is below 1F600, so the letter does.
        QVERIFY(HearingsQuery::compareNumbers(u"\uFF21"_s, u"😀"_s) < 0); // BMP above surrogates sorts first
        QCOMPARE(HearingsQuery::compareNumbers(u"e\u0301"_s, u"\u00E9"_s), 0);
    }
};

PELLANOR_TEST_MAIN(tst_HearingsQuery)
#include "tst_HearingsQuery.moc"
