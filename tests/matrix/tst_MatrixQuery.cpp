/*
 * Checks how matrix tasks are filtered, searched, counted and labelled, against a clock pinned to
 * 15:00 on Wednesday 11 June 2025 in Yerevan. The tests build tasks through task() and at(), which
 * count days from that fixed date, so expected texts such as "Jun 9" hold on any machine and day.
 * Table-driven tests pair a _data slot with the slot of the same name, which runs once per row.
 * Language, theme, clock and time zone are process-wide settings made in initTestCase, so a test
 * that changes one affects those after it.
 */
#include "Clock.h"
#include "L10n.h"
#include "MatrixQuery.h"
#include "TestMain.h"
#include "ThemeColors.h"

#include <QTemporaryDir>
#include <QTest>

using namespace Qt::Literals::StringLiterals;

// Task filters, card lists, statistics and due tags of the matrix page.
class tst_MatrixQuery : public QObject
{
    Q_OBJECT

    QTemporaryDir m_home;
    const QTimeZone m_zone{"Asia/Yerevan"};
    const QDate m_today{2025, 6, 11}; // a Wednesday

    // Builds the moment in m_zone explicitly, so changing the Clock's zone later does not move it.
    // For example, at(-2, QTime(9, 0)) is 9 June, 9:00 in Yerevan.
    QDateTime at(int days, QTime t) const { return QDateTime(m_today.addDays(days), t, m_zone); }

    MatrixTask task(Quadrant q, std::optional<QDateTime> due, bool done = false,
                    const QString &title = u"T"_s) const
    {
        MatrixTask t = MatrixTask::create(title, q, due);
        // Set after creation because create() is given only the title, quadrant and due date.
        t.done = done;
        return t;
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Comes before the language and theme are set, so that a config path looked up from here
        // on falls in the temporary directory and not in the user's own settings.
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_home.path()));
        Langs::setCurrent(Lang::en);
        AppThemes::setCurrent(AppTheme::ivory);
        Clock::setTimeZone(m_zone);
        Clock::setNow(at(0, QTime(15, 0)));
    }

    void filters()
    {
        const MatrixTask doneToday = task(Quadrant::drop, at(0, QTime(9, 0)), true);
        QVERIFY(Filters::includes(Filter::today, doneToday));
        QVERIFY(Filters::includes(Filter::week, doneToday));
        QVERIFY(!Filters::includes(Filter::important, doneToday));
        QVERIFY(!Filters::includes(Filter::noDate, doneToday));
        const MatrixTask undated = task(Quadrant::plan, std::nullopt);
        QVERIFY(Filters::includes(Filter::noDate, undated));
        QVERIFY(Filters::includes(Filter::important, undated));
        QVERIFY(!Filters::includes(Filter::today, undated));
        QVERIFY(Filters::includes(Filter::all, undated));
        QCOMPARE(Filters::fromRaw(u"noDate"_s), Filter::noDate);
        // Raw names are case-sensitive, and an unknown one gives an empty result instead of a
        // default filter.
        QVERIFY(!Filters::fromRaw(u"nodate"_s));
        QCOMPARE(Filters::label(Filter::week), u"Week"_s);
    }

    void filterTable_data()
    {
        QTest::addColumn<int>("quadrant");
        QTest::addColumn<int>("days"); // -100: no due date
        QTest::addColumn<QTime>("time");
        QTest::addColumn<bool>("done");
        QTest::addColumn<QByteArray>("zone"); // the user's zone while the filter runs
        QTest::addColumn<bool>("today");
        QTest::addColumn<bool>("week");
        QTest::addColumn<bool>("important");
        QTest::addColumn<bool>("noDate");
        const QTime nine(9, 0);
        const QByteArray yerevan = "Asia/Yerevan";
        // Runs the same seven cases for open and done tasks with identical expectations; the
        // suffix in d keeps the row names distinct.
        for (bool done : {false, true}) {
            // A done task passes whatever its date and quadrant pass.
            const QByteArray d = done ? " done" : " open";
            QTest::newRow(QByteArray("undated do now" + d).constData())
                << 1 << -100 << nine << done << yerevan << false << false << true << true;
            QTest::newRow(QByteArray("undated delegate" + d).constData())
                << 3 << -100 << nine << done << yerevan << false << false << false << true;
            QTest::newRow(QByteArray("today plan" + d).constData())
                << 2 << 0 << nine << done << yerevan << true << true << true << false;
            QTest::newRow(QByteArray("today drop" + d).constData())
                << 4 << 0 << QTime(23, 59) << done << yerevan << true << true << false << false;
            QTest::newRow(QByteArray("tomorrow delegate" + d).constData())
                << 3 << 1 << nine << done << yerevan << false << true << false << false;
            // 18 June is past the end of the current week on Sunday 15 June, so only the quadrant
            // lets it through a filter here.
            QTest::newRow(QByteArray("next week" + d).constData())
                << 1 << 7 << nine << done << yerevan << false << false << true << false;
            // An old due date does not count as today or this week, even while the task is still
            // open.
            QTest::newRow(QByteArray("last week" + d).constData())
                << 2 << -7 << nine << done << yerevan << false << false << true << false;
        }
        // 00:30 in Yerevan is still the evening before in UTC.
        QTest::newRow("after midnight, Yerevan")
            << 4 << 0 << QTime(0, 30) << false << yerevan << true << true << false << false;
        // Yerevan is four hours ahead of UTC, so the task falls at 20:30 on Tuesday 10 June in UTC
        // while the clock reads 11:00 on the 11th. It is no longer due today, but still in the
        // same week.
        QTest::newRow("after midnight, UTC")
            << 4 << 0 << QTime(0, 30) << false << QByteArray("UTC") << false << true << false << false;
    }
    void filterTable()
    {
        QFETCH(int, quadrant);
        QFETCH(int, days);
        QFETCH(QTime, time);
        QFETCH(bool, done);
        QFETCH(QByteArray, zone);
        const auto due = days == -100 ? std::nullopt : std::optional<QDateTime>(at(days, time));
        // The result is dereferenced unchecked, so the table may hold only valid quadrant numbers,
        // 1 to 4.
        const MatrixTask t = task(*Quadrants::fromNumber(quadrant), due, done);
        Clock::setTimeZone(QTimeZone(zone));
        const bool today = Filters::includes(Filter::today, t), week = Filters::includes(Filter::week, t);
        // Restored before the first check, because a failing QVERIFY or QTEST returns from the
        // function at once and would leave the row's zone set for later tests.
        Clock::setTimeZone(m_zone);
        QVERIFY(Filters::includes(Filter::all, t));
        QTEST(today, "today");
        QTEST(week, "week");
        QTEST(Filters::includes(Filter::important, t), "important");
        QTEST(Filters::includes(Filter::noDate, t), "noDate");
    }

    void weeksFollowTheFirstWeekday()
    {
        const QDate wed(2025, 6, 11), sun(2025, 6, 15), mon(2025, 6, 16), prevSun(2025, 6, 8);
        // With Monday first, the week of the 11th runs from 9 to 15 June; with Sunday first, from
        // 8 to 14 June. Sunday the 15th therefore changes sides with the setting.
        QVERIFY(Filters::sameWeek(wed, sun, Qt::Monday));
        QVERIFY(!Filters::sameWeek(wed, mon, Qt::Monday));
        QVERIFY(!Filters::sameWeek(wed, sun, Qt::Sunday));
        QVERIFY(Filters::sameWeek(wed, prevSun, Qt::Sunday));
        // Across the turn of the year the week is still one week.
        QVERIFY(Filters::sameWeek(QDate(2025, 12, 31), QDate(2026, 1, 2), Qt::Monday));
    }

    void cardListAndCounts()
    {
        MatrixTask a = task(Quadrant::doNow, at(0, QTime(10, 0)), false, u"Call the court"_s);
        a.notes = u"hidden words"_s;
        const MatrixTask b = task(Quadrant::doNow, std::nullopt, true, u"Заявление в суд"_s);
        const MatrixTask c = task(Quadrant::doNow, at(3, QTime(0, 0)), false, u"court fee"_s);
        const MatrixTask d = task(Quadrant::doNow, std::nullopt, false, u"Հայցադիմում դատարան"_s);
        const QList<MatrixTask> items{a, b, c, d};
        QCOMPARE(MatrixQuery::cardList(items, Filter::all, u"COURT"_s).size(), 2);
        QCOMPARE(MatrixQuery::cardList(items, Filter::all, u"hidden"_s).size(), 0); // notes are not searched
        QCOMPARE(MatrixQuery::cardList(items, Filter::all, u"СУД"_s).size(), 1);
        QCOMPARE(MatrixQuery::cardList(items, Filter::all, u"ԴԱՏԱՐԱՆ"_s).size(), 1);
        // The match may start in the middle of a word: the search text is the tail of the first
        // word in d's title.
        QCOMPARE(MatrixQuery::cardList(items, Filter::all, u"դիմում"_s).first().id, d.id);
        // Matches b and d; being done does not remove b from the list.
        QCOMPARE(MatrixQuery::cardList(items, Filter::noDate, QString()).size(), 2);
        QCOMPARE(MatrixQuery::openCount(MatrixQuery::cardList(items, Filter::all, QString())), 3);
        // Only b matches, and it is done, so a non-empty list can still have an open count of 0.
        QCOMPARE(MatrixQuery::openCount(MatrixQuery::cardList(items, Filter::all, u"Заяв"_s)), 0);
    }

    void stats()
    {
        // With no tasks the ratio must be a plain 0, not the result of dividing zero by zero.
        QCOMPARE(MatrixQuery::stats({}).doneRatio, 0.0);
        QCOMPARE(MatrixQuery::stats({}).total, 0);
        const MatrixStats s = MatrixQuery::stats(
            {task(Quadrant::doNow, at(0, QTime(9, 0)), true), task(Quadrant::plan, at(2, QTime(9, 0))),
             task(Quadrant::drop, at(10, QTime(9, 0))), task(Quadrant::delegate, std::nullopt)});
        // The done task counts here too. The week adds the one due on 13 June but not the one on
        // 21 June, and one done out of four gives 0.25.
        QCOMPARE(s.today, 1);
        QCOMPARE(s.week, 2);
        QCOMPARE(s.important, 2);
        QCOMPARE(s.total, 4);
        QCOMPARE(s.doneRatio, 0.25);
    }

    void tags_data()
    {
        QTest::addColumn<int>("quadrant");
        QTest::addColumn<int>("days"); // -100: no due date
        QTest::addColumn<bool>("done");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("colorOf"); // the quadrant whose tint it is drawn in
        // Without a due date the text comes from the quadrant, so "Today" here does not mean that
        // a date is set.
        QTest::newRow("no date do now") << 1 << -100 << false << u"Today"_s << 1;
        QTest::newRow("no date plan") << 2 << -100 << false << u"This week"_s << 2;
        QTest::newRow("no date delegate") << 3 << -100 << false << u"Delegate"_s << 3;
        QTest::newRow("no date drop") << 4 << -100 << false << u"Limit"_s << 4;
        // Due at 9:00 with the clock at 15:00, yet it keeps its own tint: lateness goes by day,
        // not by hour.
        QTest::newRow("today") << 3 << 0 << false << u"Today"_s << 3;
        QTest::newRow("tomorrow") << 2 << 1 << false << u"Tomorrow"_s << 2;
        // An open task from an earlier day takes the tint of quadrant 1 whatever its own; the next
        // row shows that a done one keeps its own.
        QTest::newRow("overdue") << 2 << -2 << false << u"Jun 9"_s << 1;
        QTest::newRow("overdue done") << 2 << -2 << true << u"Jun 9"_s << 2;
        QTest::newRow("later") << 4 << 5 << false << u"Jun 16"_s << 4;
    }
    void tags()
    {
        QFETCH(int, quadrant);
        QFETCH(int, days);
        QFETCH(bool, done);
        QFETCH(QString, text);
        QFETCH(int, colorOf);
        const Quadrant q = *Quadrants::fromNumber(quadrant);
        const auto due = days == -100 ? std::nullopt : std::optional<QDateTime>(at(days, QTime(9, 0)));
        const DueTag tag = MatrixQuery::tag(task(q, due, done));
        QCOMPARE(tag.text, text);
        QCOMPARE(tag.color, ThemeColors::current().tint(*Quadrants::fromNumber(colorOf)));
    }

    void times()
    {
        // U+202F is a narrow no-break space, so an ordinary space in the expected text would fail
        // the comparison.
        QCOMPARE(MatrixQuery::time(task(Quadrant::plan, at(1, QTime(9, 0)))), u"9:00\u202FAM"_s);
        // A due time of exactly midnight stands for a date without a time, so nothing is shown.
        QVERIFY(MatrixQuery::time(task(Quadrant::plan, at(1, QTime(0, 0)))).isEmpty());
        QVERIFY(MatrixQuery::time(task(Quadrant::plan, std::nullopt)).isEmpty());
        Langs::setCurrent(Lang::ru);
        // Russian uses the 24-hour form with a leading zero on the hour, where English shows 9:00
        // without one.
        QCOMPARE(MatrixQuery::time(task(Quadrant::plan, at(1, QTime(9, 5)))), u"09:05"_s);
        Langs::setCurrent(Lang::en);
    }
};

PELLANOR_TEST_MAIN(tst_MatrixQuery)
#include "tst_MatrixQuery.moc"
