// What a case row says about a case: the date cell (next or latest hearing, countdown badge, weekday, time,
// room, postponements), the urgency colours and the text columns, on a fixed clock in Berlin.
#include "CaseRow.h"
#include "Clock.h"
#include "L10n.h"
#include "TestMain.h"

#include <QTemporaryDir>
#include <QTest>

using namespace Qt::Literals::StringLiterals;
using Ink = CaseRow::Ink;

// Each case here is built from a short list of hearings, given as day offsets from a fixed today,
// and the row made of it by CaseRow::of is compared with the expected texts and inks. at() turns
// an offset into a Berlin date and time, make() collects such hearings into a case, and
// dateCell_data hands finished cases to dateCell through the test columns, which is what the
// metatypes are for. Clock, zone and language are shared by all slots and set in initTestCase, so
// a slot that switches the language has to put English back at its end.
Q_DECLARE_METATYPE(CourtCase)
Q_DECLARE_METATYPE(CaseRow::Ink)

class tst_CaseRow : public QObject
{
    Q_OBJECT

    QTemporaryDir m_home;
    // Used both to build the hearings and as the zone of the clock, so "today" and "tomorrow" mean
    // the same days on both sides.
    const QTimeZone m_zone{"Europe/Berlin"};
    // A Wednesday. Berlin goes over to summer time on 30 March, which is offset 4 from here.
    const QDate m_today{2025, 3, 26};

    // The offset is added to the date and not to an instant, so 10:00 stays 10:00 on the wall on
    // both sides of the change to summer time.
    QDateTime at(int dayOffset, QTime t = QTime(10, 0)) const
    {
        return QDateTime(m_today.addDays(dayOffset), t, m_zone);
    }

    // An aggregate, so a test row spells out only what differs from the defaults: {1} is tomorrow
    // at 10:00, time known, not postponed, no room. The calls fill it by position, so the order of
    // the members matters.
    struct H
    {
        int day;
        QTime time = QTime(10, 0);
        bool hasTime = true;
        bool postponed = false;
        QString room;
    };

    // Hearings keep the order they are listed in. Rows list them out of date order to show that
    // the choice goes by date, not by position.
    CourtCase make(const QList<H> &hearings) const
    {
        CourtCase c = CourtCase::blank();
        c.number = u"А40-1/2025"_s;
        for (const H &h : hearings) {
            Hearing x = Hearing::create(at(h.day, h.time), h.hasTime);
            x.postponed = h.postponed;
            x.room = h.room;
            // The offset in the kind tells afterwards which hearing the row picked: "ruling -2" is
            // the one two days ago.
            x.kind = u"ruling "_s + QString::number(h.day);
            c.hearings.append(x);
        }
        return c;
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Set before the calls below, so that anything looking up the configuration directory
        // through this variable finds the temporary one.
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_home.path()));
        Langs::setCurrent(Lang::en);
        Clock::setTimeZone(m_zone);
        // 15:00 lies after the default hearing time of 10:00 and after the 9:00 used for the row
        // about a hearing earlier today.
        Clock::setNow(at(0, QTime(15, 0)));
    }

    void dateCell_data()
    {
        QTest::addColumn<CourtCase>("c");
        QTest::addColumn<QString>("badge");
        QTest::addColumn<Ink>("urgency");
        QTest::addColumn<Ink>("badgeInk");
        QTest::addColumn<Ink>("timeInk");
        QTest::addColumn<QString>("kind"); // of the hearing shown
        QTest::addColumn<QString>("postponed");

        // The hearing was six hours ago, yet the badge says "Today" and not "Past": the day
        // decides, not the time.
        QTest::newRow("earlier today, time passed") << make({{0, QTime(9, 0)}}) << u"Today"_s << Ink::doNow
                                                    << Ink::doNow << Ink::doNow << u"ruling 0"_s << QString();
        QTest::newRow("tomorrow") << make({{1}}) << u"Tomorrow"_s << Ink::doNow << Ink::doNow << Ink::doNow
                                  << u"ruling 1"_s << QString();
        // This row and the next hold the border between doNow and warning: 6 days is still doNow,
        // 7 is already warning.
        QTest::newRow("6 days") << make({{6}}) << u"6 days left"_s << Ink::doNow << Ink::doNow << Ink::doNow
                                << u"ruling 6"_s << QString();
        QTest::newRow("7 days") << make({{7}}) << u"7 days left"_s << Ink::warning << Ink::warning
                                << Ink::warning << u"ruling 7"_s << QString();
        // The upper border: 14 days is still warning, 15 falls back to the primary ink.
        QTest::newRow("14 days") << make({{14}}) << u"14 days left"_s << Ink::warning << Ink::warning
                                 << Ink::warning << u"ruling 14"_s << QString();
        QTest::newRow("15 days") << make({{15}}) << u"15 days left"_s << Ink::primary << Ink::primary
                                 << Ink::primary << u"ruling 15"_s << QString();
        // The hearing shown is neither the first listed (20) nor the latest (20), but the nearest
        // one ahead (2).
        QTest::newRow("next, not the latest") << make({{20}, {-3}, {2}}) << u"2 days left"_s << Ink::doNow
                                              << Ink::doNow << Ink::doNow << u"ruling 2"_s << QString();
        // With nothing ahead the three inks part: the urgency is faint, the badge secondary and
        // the time primary.
        QTest::newRow("all past: the latest")
            << make({{-9}, {-2}, {-5}}) << u"Past"_s << Ink::secondaryFaint << Ink::secondary << Ink::primary
            << u"ruling -2"_s << QString();
        // A postponed hearing does not count as the next one even four days ahead. The row falls
        // back to the latest hearing and treats it as past.
        QTest::newRow("only future one postponed")
            << make({{4, QTime(10, 0), true, true}}) << u"Past"_s << Ink::secondaryFaint << Ink::secondary
            << Ink::primary << u"ruling 4"_s << u"Postponed: 1"_s;
        // Postponed hearings are counted over the whole case, while badge and inks come from the
        // one still to be held.
        QTest::newRow("two postponed, one next")
            << make({{-7, QTime(10, 0), true, true}, {-1, QTime(10, 0), true, true}, {9}}) << u"9 days left"_s
            << Ink::warning << Ink::warning << Ink::warning << u"ruling 9"_s << u"Postponed: 2"_s;
    }
    void dateCell()
    {
        QFETCH(CourtCase, c);
        QFETCH(QString, badge);
        QFETCH(Ink, urgency);
        QFETCH(Ink, badgeInk);
        QFETCH(Ink, timeInk);
        QFETCH(QString, kind);
        QFETCH(QString, postponed);
        const CaseRow row = CaseRow::of(c, Lang::en);
        QVERIFY(row.hasHearing);
        QVERIFY(row.noDate.isEmpty());
        QCOMPARE(row.badge, badge);
        QCOMPARE(row.urgency, urgency);
        QCOMPARE(row.badgeInk, badgeInk);
        QCOMPARE(row.timeInk, timeInk);
        QCOMPARE(row.kind, kind);
        QCOMPARE(row.postponed, postponed);
        // Only presence is checked here, as each hearing in the table has a known time. The
        // wording is compared in datesInTheLanguage.
        QVERIFY(!row.day.isEmpty());
        QVERIFY(!row.time.isEmpty());
    }

    void noHearings()
    {
        const CaseRow row = CaseRow::of(make({}), Lang::en);
        QVERIFY(!row.hasHearing);
        QCOMPARE(row.noDate, u"No date"_s);
        QCOMPARE(row.urgency, Ink::secondaryFaint);
        QVERIFY(row.day.isEmpty() && row.time.isEmpty() && row.room.isEmpty() && row.postponed.isEmpty());
        QVERIFY(row.kind.isEmpty());
    }

    void datesInTheLanguage()
    {
        // Saturday 29 March 2025, 14:30, room 7017.
        const CourtCase c = make({{3, QTime(14, 30), true, false, u"7017"_s}});
        const CaseRow en = CaseRow::of(c, Lang::en);
        QCOMPARE(en.day, u"Mar 29"_s);
        QCOMPARE(en.weekday, u"Saturday"_s);
        QCOMPARE(en.time, u"2:30\u202FPM"_s); // ICU puts a narrow no-break space before the marker
        QCOMPARE(en.room, u"room 7017"_s);
        // The current language is switched together with the one passed to of(), so both agree
        // while the row is built.
        Langs::setCurrent(Lang::ru);
        const CaseRow ru = CaseRow::of(c, Lang::ru);
        QCOMPARE(ru.day, u"29 мар."_s);
        QCOMPARE(ru.weekday, u"суббота"_s);
        QCOMPARE(ru.time, u"14:30"_s);
        QCOMPARE(ru.room, u"зал 7017"_s);
        // Russian has different plural forms for 3 ("дня") and 7 ("дней"), hence the second case
        // below.
        QCOMPARE(ru.badge, u"Осталось 3 дня"_s);
        QCOMPARE(CaseRow::of(make({{7}}), Lang::ru).badge, u"Осталось 7 дней"_s);
        Langs::setCurrent(Lang::hy);
        const CaseRow hy = CaseRow::of(c, Lang::hy);
        QCOMPARE(hy.day, u"29 մրտ"_s);
        QCOMPARE(hy.weekday, u"շաբաթ"_s);
        Langs::setCurrent(Lang::en);
    }

    void otherYearAndUnknownTime()
    {
        // A hearing without a time of day shows no time, whatever time is stored.
        const CaseRow untimed = CaseRow::of(make({{2, QTime(16, 45), false}}), Lang::en);
        QVERIFY(untimed.time.isEmpty());
        // Next year: the abbreviated weekday with the year, not the full weekday.
        const CaseRow later = CaseRow::of(make({{300}}), Lang::en);
        QVERIFY2(later.weekday.contains(u"2026"_s), qPrintable(later.weekday));
        // 300 days on is Tuesday 20 January 2026. The full name would contain "day", the short one
        // does not.
        QVERIFY(!later.weekday.contains(u"day"_s));
        // The weekday comes first, then the year.
        QVERIFY2(later.weekday.endsWith(u", 2026"_s), qPrintable(later.weekday));
        // 200 days on is 12 October 2025, still this year, so no year is shown.
        const CaseRow thisYear = CaseRow::of(make({{200}}), Lang::en);
        QVERIFY(!thisYear.weekday.contains(u"2025"_s));
    }

    void columns()
    {
        CourtCase c = make({});
        // make() fills in a number, so it is cleared to reach the dash.
        c.number.clear();
        QCOMPARE(CaseRow::of(c).number, u"—"_s);
        QCOMPARE(CaseRow::of(c).subject, u"—"_s);
        QCOMPARE(CaseRow::of(c).judge, u"—"_s);
        // Court and parties get no dash when they are missing; they stay empty.
        QVERIFY(CaseRow::of(c).court.isEmpty());
        QVERIFY(CaseRow::of(c).parties.isEmpty());

        c.defendant = u"ООО «Лесной квартал»"_s;
        QList<CaseRow::Party> parties = CaseRow::of(c).parties;
        QCOMPARE(parties.size(), 1);
        QCOMPARE(parties.first().label, u"Defendant: "_s);
        QCOMPARE(parties.first().value, c.defendant);

        // A field of blanks is not empty: it shows a line.
        c.plaintiff = u"  "_s;
        // The defendant set above stays, which makes three parties, with the plaintiff first and
        // the third parties last.
        c.others = u"Կենտրոնական բանկ"_s;
        parties = CaseRow::of(c).parties;
        QCOMPARE(parties.size(), 3);
        QCOMPARE(parties.at(0).label, u"Plaintiff: "_s);
        QCOMPARE(parties.at(0).value, u"  "_s);
        QCOMPARE(parties.at(2).label, u"Third parties: "_s);
    }

    void measuringMatchesShowing()
    {
        // The cheap form used to measure a row has the same lines as the shown one.
        const CourtCase c = make({{3, QTime(14, 30), true, false, u"7"_s}, {-2, QTime(9, 0), true, true}});
        const CaseRow full = CaseRow::of(c, Lang::en), shape = CaseRow::of(c, Lang::en, false);
        // The time is compared only for being there, as a row's height needs the line and not its
        // wording. The other texts have to be equal.
        QCOMPARE(shape.time.isEmpty(), full.time.isEmpty());
        QCOMPARE(shape.room, full.room);
        QCOMPARE(shape.postponed, full.postponed);
        QCOMPARE(shape.badge, full.badge);
        QCOMPARE(shape.kind, full.kind);
    }
};

PELLANOR_TEST_MAIN(tst_CaseRow)
#include "tst_CaseRow.moc"
