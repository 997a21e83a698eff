/*
 * Sets Clock to a chosen time and zone, then asks CourtCase for its next and last hearing and
 * Countdown for the days to a date. The answers go by calendar days in the set zone, not by hours
 * passed, so the times are picked close to midnight and to clock changes. Clock's settings are
 * shared by the whole program, so cleanup resets them after each test and data row.
 * Hearing::roomLine is checked apart from all this, with no clock.
 */
#include "Clock.h"
#include "Countdown.h"
#include "CourtCase.h"
#include "TestMain.h"

#include <QTest>

using namespace Qt::Literals::StringLiterals;

// Next and last hearing, and the day countdown, in the user's time zone.
class tst_CaseQueries : public QObject
{
    Q_OBJECT

    static QDateTime local(const char *zone, QDate d, QTime t) { return QDateTime(d, t, QTimeZone(zone)); }

private Q_SLOTS:
    void cleanup()
    {
        Clock::setNow(std::nullopt);
        Clock::setTimeZone(std::nullopt);
    }

    void nextAndLast()
    {
        Clock::setTimeZone(QTimeZone("Europe/Moscow"));
        const QDate today(2025, 3, 12);
        Clock::setNow(local("Europe/Moscow", today, QTime(15, 0)));

        CourtCase c = CourtCase::blank();
        QVERIFY(!c.next() && !c.last());

        Hearing morning = Hearing::create(local("Europe/Moscow", today, QTime(8, 0)));
        Hearing yesterday = Hearing::create(local("Europe/Moscow", today.addDays(-1), QTime(23, 0)));
        Hearing postponed = Hearing::create(local("Europe/Moscow", today.addDays(3), QTime(9, 0)));
        postponed.postponed = true;
        // Stored with the later one first, so last() must go by date and not by place in the list.
        // It counts the postponed hearing on 15 March, which next() passes over.
        c.hearings = {postponed, yesterday};
        QVERIFY(!c.next()); // only a past one and a postponed one
        QCOMPARE(c.last()->id, postponed.id);

        c.hearings.append(morning);
        QCOMPARE(c.next()->id, morning.id); // earlier today still counts
        // At midnight the morning hearing belongs to yesterday and stops counting, and the
        // postponed one still doesn't take its place.
        Clock::setNow(local("Europe/Moscow", today.addDays(1), QTime(0, 0)));
        QVERIFY(!c.next());
    }

    void equalDatesKeepStoredOrder()
    {
        Clock::setTimeZone(QTimeZone("Asia/Yerevan"));
        Clock::setNow(local("Asia/Yerevan", QDate(2025, 1, 10), QTime(9, 0)));
        const QDateTime when = local("Asia/Yerevan", QDate(2025, 1, 20), QTime(11, 0));
        CourtCase c = CourtCase::blank();
        Hearing first = Hearing::create(when), second = Hearing::create(when);
        Hearing earlier = Hearing::create(when.addDays(-2));
        // Two hearings at the same moment, and an earlier one stored behind them. Sorting must be
        // stable: of the equal two, next() gives the one stored first and last() the one stored
        // second.
        c.hearings = {first, second, earlier};
        const QList<Hearing> sorted = c.sortedHearings();
        QCOMPARE(sorted.at(0).id, earlier.id);
        QCOMPARE(sorted.at(1).id, first.id);
        QCOMPARE(sorted.at(2).id, second.id);
        QCOMPARE(c.next()->id, earlier.id);
        QCOMPARE(c.last()->id, second.id);
        // Takes away the hearing of 18 January, which is still at the end because sortedHearings()
        // left the stored list as it was.
        c.hearings.removeLast();
        QCOMPARE(c.next()->id, first.id);
    }

    // Most rows are chosen so that dividing the hours passed by 24 gives another number. From
    // 23:30 on 29 March to 00:15 on 31 March only 23 hours and 45 minutes pass in Berlin, yet the
    // date moves on by 2.
    void countdown_data()
    {
        QTest::addColumn<QByteArray>("zone");
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<QDateTime>("target");
        QTest::addColumn<int>("days");
        // Spring forward in Berlin: 30 March 2025 has 23 hours.
        QTest::newRow("Berlin spring")
            << "Europe/Berlin"_ba << local("Europe/Berlin", QDate(2025, 3, 29), QTime(23, 30))
            << local("Europe/Berlin", QDate(2025, 3, 31), QTime(0, 15)) << 2;
        // Fall back: 26 October 2025 has 25 hours.
        QTest::newRow("Berlin autumn")
            << "Europe/Berlin"_ba << local("Europe/Berlin", QDate(2025, 10, 26), QTime(0, 5))
            << local("Europe/Berlin", QDate(2025, 10, 27), QTime(0, 0)) << 1;
        // Days gone by count below zero: only 25 hours lie between the two times, but the dates
        // are 2 apart.
        QTest::newRow("Berlin past") << "Europe/Berlin"_ba
                                     << local("Europe/Berlin", QDate(2025, 3, 31), QTime(1, 0))
                                     << local("Europe/Berlin", QDate(2025, 3, 29), QTime(23, 0)) << -2;
        // Yerevan kept daylight saving until 2011: the last spring change was 27 March 2011.
        QTest::newRow("Yerevan 2011 spring")
            << "Asia/Yerevan"_ba << local("Asia/Yerevan", QDate(2011, 3, 26), QTime(23, 59))
            << local("Asia/Yerevan", QDate(2011, 3, 28), QTime(0, 0)) << 2;
        // From the first minute of a day to its last the count stays 0.
        QTest::newRow("Yerevan today")
            << "Asia/Yerevan"_ba << local("Asia/Yerevan", QDate(2026, 7, 1), QTime(0, 0))
            << local("Asia/Yerevan", QDate(2026, 7, 1), QTime(23, 59)) << 0;
        // The same instant is a different day in another zone.
        QTest::newRow("zone decides the day")
            << "Asia/Yerevan"_ba << QDateTime(QDate(2026, 7, 1), QTime(21, 0), Qt::UTC)
            << QDateTime(QDate(2026, 7, 2), QTime(20, 0), Qt::UTC) << 1;
    }
    // The zone is set before counting, since it decides both dates: in Yerevan 21:00 UTC on 1 July
    // is already 01:00 on the 2nd, and 20:00 UTC on 2 July is midnight on the 3rd, so the count is
    // 1.
    void countdown()
    {
        QFETCH(QByteArray, zone);
        QFETCH(QDateTime, now);
        QFETCH(QDateTime, target);
        QFETCH(int, days);
        Clock::setTimeZone(QTimeZone(zone));
        Clock::setNow(now);
        QCOMPARE(Countdown::days(target), days);
    }

    // An invalid date gives the same 0 as a date of today, so a caller that must tell them apart
    // has to check the date itself.
    void countdownOfNothingIsZero() { QCOMPARE(Countdown::days(QDateTime()), 0); }

    // The given word goes before a room that starts with a digit, even one with a letter after it.
    // A room that brings its own word stays as it is, in any script, and an empty room gives an
    // empty line instead of the word alone.
    void roomLine_data()
    {
        QTest::addColumn<QString>("room");
        QTest::addColumn<QString>("line");
        QTest::newRow("none") << QString() << QString();
        QTest::newRow("number") << u"7017"_s << u"зал 7017"_s;
        QTest::newRow("number and letter") << u"412а"_s << u"зал 412а"_s;
        QTest::newRow("named") << u"зал № 791"_s << u"зал № 791"_s;
        QTest::newRow("office") << u"каб. 5"_s << u"каб. 5"_s;
        QTest::newRow("armenian") << u"դահլիճ 3"_s << u"դահլիճ 3"_s;
    }
    void roomLine()
    {
        QFETCH(QString, room);
        QFETCH(QString, line);
        QCOMPARE(Hearing::roomLine(room, u"зал"_s), line);
    }
};

PELLANOR_TEST_MAIN(tst_CaseQueries)
#include "tst_CaseQueries.moc"
