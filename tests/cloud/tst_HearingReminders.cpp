/*
 * Checks which reminders a set of court hearings yields, when they fire and what they say, and
 * then how a notifier holds, withdraws and delivers them. The first half calls pure functions with
 * an explicit "now", zone and language, and compares UTC texts. The second half drives a notifier
 * by setting the shared clock, calling its delivery by hand or through a manual wake-up timer, and
 * looking at what a fake server on the session bus received. Clock, time zone and the "notify"
 * setting are process-wide, so they are reset around each test. Identifiers built from the
 * hearing's id tie a reminder back to its hearing.
 */
#include "FakeNotificationServer.h"
#include "PrivateSessionBus.h"
#include "TestHome.h"
#include "TestMain.h"

#include "Clock.h"
#include "HearingReminders.h"
#include "IsoDate.h"
#include "Lang.h"
#include "Notifier.h"
#include "Settings.h"
#include "UuidText.h"
#include "WakeTimer.h"

#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::Literals::StringLiterals;

namespace {

// The text must parse, because the optional result is dereferenced without a check.
QDateTime at(const QString &iso)
{
    return *IsoDate::parse(iso);
}

// An invalid time becomes a null string, which compares equal to the empty column that means "no
// such reminder" in the data tables.
QString iso(const QDateTime &t)
{
    return t.isValid() ? QString::fromLatin1(IsoDate::format(t)) : QString();
}

// One hour ahead of UTC in winter and two in summer, so 18:00 here is 17:00Z on 12 March but
// 16:00Z on 30 March.
const QTimeZone berlin("Europe/Berlin");

// The date is a UTC instant, not a local reading. A hearing without a time is given as its local
// midnight: 2025-03-12T23:00:00Z is 13 March in Berlin.
Hearing hearing(const QString &date, bool hasTime = true, const QString &room = {})
{
    Hearing h = Hearing::create(at(date), hasTime);
    h.room = room;
    return h;
}

CourtCase makeCase(const QString &number, const QList<Hearing> &hearings, const QString &title = {})
{
    CourtCase c = CourtCase::blank();
    c.number = number;
    c.title = title;
    c.hearings = hearings;
    return c;
}

// The fire time of the reminder with this identifier, or an invalid time when there is none.
QDateTime fireOf(const QList<ReminderRequest> &list, const QString &id)
{
    for (const ReminderRequest &r : list)
        if (r.identifier == id)
            return r.fireAt;
    return {};
}

// Keeps the order of the list, so callers can check the order of reminders as well as their
// presence.
QStringList identifiers(const QList<ReminderRequest> &list)
{
    QStringList out;
    for (const ReminderRequest &r : list)
        out.append(r.identifier);
    return out;
}

} // namespace

// Qt Test runs the slots: initTestCase once, then init and cleanup around every data row, not just
// around every function. A slot ending in _data fills the table for the slot of the same name.
class tst_HearingReminders : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // A failed check here stops the whole run. The language is fixed because reschedule takes no
    // language argument, and the texts that reach the server are compared in English.
    void initTestCase()
    {
        QVERIFY(m_home.isValid());
        Langs::setCurrent(Lang::en);
    }
    // Removing the key gives each test the default state, in which reminders are switched on.
    void init()
    {
        Clock::setTimeZone(berlin);
        Settings::app().remove(u"notify"_s);
    }
    // Runs after a failed test too, so a pinned clock or zone does not leak into the next row.
    void cleanup()
    {
        Clock::setNow(std::nullopt);
        Clock::setTimeZone(std::nullopt);
    }

    void wallClock_data()
    {
        QTest::addColumn<QString>("zone");
        QTest::addColumn<QDate>("day");
        QTest::addColumn<QTime>("time");
        QTest::addColumn<QString>("expected");
        QTest::newRow("ordinary evening")
            << u"Europe/Berlin"_s << QDate(2025, 3, 12) << QTime(18, 0) << u"2025-03-12T17:00:00Z"_s;
        // Berlin jumps from 02:00 to 03:00 that night, so 02:30 does not exist. The result is
        // 03:00 summer time, which is 01:00Z, and not 03:30.
        QTest::newRow("skipped by spring change: the first moment after")
            << u"Europe/Berlin"_s << QDate(2025, 3, 30) << QTime(2, 30) << u"2025-03-30T01:00:00Z"_s;
        // 02:30 occurs at 00:30Z in summer time and again at 01:30Z in winter time; the earlier
        // instant is expected.
        QTest::newRow("twice in autumn: the first")
            << u"Europe/Berlin"_s << QDate(2025, 10, 26) << QTime(2, 30) << u"2025-10-26T00:30:00Z"_s;
        // In Santiago this day begins at 01:00, as the clock goes from UTC-4 to UTC-3 at midnight.
        // 00:30 therefore moves to 01:00, which is 04:00Z.
        QTest::newRow("midnight skipped")
            << u"America/Santiago"_s << QDate(2022, 9, 11) << QTime(0, 30) << u"2022-09-11T04:00:00Z"_s;
        // The offset must be the one in force at 09:00, UTC-3, and not the one at the end of the
        // previous day, which would give 13:00Z.
        QTest::newRow("morning after a midnight change")
            << u"America/Santiago"_s << QDate(2022, 9, 11) << QTime(9, 0) << u"2022-09-11T12:00:00Z"_s;
    }
    void wallClock()
    {
        QFETCH(QString, zone);
        QFETCH(QDate, day);
        QFETCH(QTime, time);
        QFETCH(QString, expected);
        const QTimeZone tz(zone.toLatin1());
        // Fails here, with a clear cause, when the system's zone data lacks the zone.
        QVERIFY(tz.isValid());
        QCOMPARE(iso(HearingReminders::atWallClock(day, time, tz)), expected);
    }

    // Fire times in Berlin, on ordinary days and across both clock changes of 2025.
    void fireTimes_data()
    {
        QTest::addColumn<QString>("now");
        QTest::addColumn<QString>("date");
        QTest::addColumn<bool>("hasTime");
        QTest::addColumn<QString>("eve"); // empty: no such reminder
        QTest::addColumn<QString>("soon");
        const QString noon = u"2025-03-12T11:00:00Z"_s;
        // The two rules in plain form: eve is 18:00 on the day before, 17:00Z, and soon is two
        // hours before the start, 08:30 local or 07:30Z.
        QTest::newRow("tomorrow 10:30") << noon << u"2025-03-13T09:30:00Z"_s << true
                                        << u"2025-03-12T17:00:00Z"_s << u"2025-03-13T07:30:00Z"_s;
        // Without a time there is nothing to count two hours back from, so soon becomes 09:00 on
        // the day itself, 08:00Z.
        QTest::newRow("tomorrow, no time") << noon << u"2025-03-12T23:00:00Z"_s << false
                                           << u"2025-03-12T17:00:00Z"_s << u"2025-03-13T08:00:00Z"_s;
        // The eve reminder would have been due at 18:00 on 11 March, which is already past at noon
        // on the 12th, so it is left out instead of being made late.
        QTest::newRow("today 19:00: soon only")
            << noon << u"2025-03-12T18:00:00Z"_s << true << QString() << u"2025-03-12T16:00:00Z"_s;
        // Two hours before 01:00 is 23:00 on the previous day, so both reminders fall on the same
        // evening, eve first.
        QTest::newRow("01:00 tomorrow: soon the evening before")
            << noon << u"2025-03-13T00:00:00Z"_s << true << u"2025-03-12T17:00:00Z"_s
            << u"2025-03-12T22:00:00Z"_s;
        QTest::newRow("past") << noon << u"2025-03-12T10:00:00Z"_s << true << QString() << QString();
        // It is 02:00 on the hearing's day, so the stored midnight has passed. The hearing must
        // still count as coming, because its 09:00 reminder lies ahead.
        QTest::newRow("no time, pass after its midnight")
            << u"2025-03-13T01:00:00Z"_s << u"2025-03-12T23:00:00Z"_s << false << QString()
            << u"2025-03-13T08:00:00Z"_s;
        // At 09:30 local the morning reminder has passed too, and nothing remains.
        QTest::newRow("no time, pass after 09:00")
            << u"2025-03-13T08:30:00Z"_s << u"2025-03-12T23:00:00Z"_s << false << QString() << QString();

        const QString beforeSpring = u"2025-03-29T11:00:00Z"_s;
        // Both the hearing and its eve reminder are in summer time: 18:00 on 30 March is 16:00Z,
        // an hour earlier in UTC than on the days before.
        QTest::newRow("spring: the day after the change")
            << beforeSpring << u"2025-03-31T08:00:00Z"_s << true << u"2025-03-30T16:00:00Z"_s
            << u"2025-03-31T06:00:00Z"_s;
        // 03:30 summer time is 01:30Z, and two hours less is 23:30Z, or 00:30 winter time.
        // Subtracting on the wall clock would land on 01:30 instead.
        QTest::newRow("spring: 03:30 on the change day is two real hours after 00:30")
            << beforeSpring << u"2025-03-30T01:30:00Z"_s << true << u"2025-03-29T17:00:00Z"_s
            << u"2025-03-29T23:30:00Z"_s;
        // Midnight is in winter time and 09:00 in summer time, so they are eight real hours apart.
        // Adding nine hours to midnight would give 08:00Z, an hour late.
        QTest::newRow("spring: no time on the change day")
            << beforeSpring << u"2025-03-29T23:00:00Z"_s << false << u"2025-03-29T17:00:00Z"_s
            << u"2025-03-30T07:00:00Z"_s;

        const QString beforeAutumn = u"2025-10-25T10:00:00Z"_s;
        // The reverse case: midnight is 22:00Z in summer time and 09:00 is 08:00Z in winter time,
        // ten real hours later.
        QTest::newRow("autumn: no time on the change day")
            << beforeAutumn << u"2025-10-25T22:00:00Z"_s << false << u"2025-10-25T16:00:00Z"_s
            << u"2025-10-26T08:00:00Z"_s;
        QTest::newRow("autumn: the day after the change")
            << beforeAutumn << u"2025-10-27T09:00:00Z"_s << true << u"2025-10-26T17:00:00Z"_s
            << u"2025-10-27T07:00:00Z"_s;
    }
    void fireTimes()
    {
        QFETCH(QString, now);
        QFETCH(QString, date);
        QFETCH(bool, hasTime);
        QFETCH(QString, eve);
        QFETCH(QString, soon);
        // The identifiers are built from this hearing's id, so the same object has to serve both
        // the request and the lookups below.
        const Hearing h = hearing(date, hasTime);
        const QList<ReminderRequest> list =
            HearingReminders::requests({makeCase(u"1"_s, {h})}, at(now), berlin, Lang::en);
        QCOMPARE(iso(fireOf(list, HearingReminders::identifier(h.id, HearingReminders::Kind::eve))), eve);
        QCOMPARE(iso(fireOf(list, HearingReminders::identifier(h.id, HearingReminders::Kind::soon))), soon);
        // The lookups alone would miss extra entries; the size must equal the number of reminders
        // the row expects, zero to two.
        QCOMPARE(list.size(), qsizetype(!eve.isEmpty()) + qsizetype(!soon.isEmpty()));
    }

    // A hearing entered in one zone and reminded in another: one with a time keeps its instant (the soon
    // reminder two real hours before it), one without keeps its calendar day; the evening and morning
    // reminders are wall-clock times of the zone the machine is in.
    void acrossZones_data()
    {
        QTest::addColumn<QString>("entered"); // the zone whose wall clock gave the stored instant
        QTest::addColumn<QString>("wall");    // the hearing as entered there
        QTest::addColumn<bool>("hasTime");
        QTest::addColumn<QString>("zone"); // where the machine is now
        QTest::addColumn<QString>("eve");
        QTest::addColumn<QString>("soon");
        const QString moscow = u"Europe/Moscow"_s, yerevan = u"Asia/Yerevan"_s,
                      newYork = u"America/New_York"_s;
        QTest::newRow("no time, Moscow in Moscow") << moscow << u"2025-03-13T00:00"_s << false << moscow
                                                   << u"2025-03-12T15:00:00Z"_s << u"2025-03-13T06:00:00Z"_s;
        QTest::newRow("no time, Moscow in Yerevan") << moscow << u"2025-03-13T00:00"_s << false << yerevan
                                                    << u"2025-03-12T14:00:00Z"_s << u"2025-03-13T05:00:00Z"_s;
        // Midnight in Moscow is 21:00Z on the 12th, which is 17:00 on the 12th in New York.
        // Converting the instant would shift the hearing a day back; the expected times are 18:00
        // on the 12th and 09:00 on the 13th there.
        QTest::newRow("no time, Moscow in New York: same day")
            << moscow << u"2025-03-13T00:00"_s << false << newYork << u"2025-03-12T22:00:00Z"_s
            << u"2025-03-13T13:00:00Z"_s;
        QTest::newRow("no time, New York in Moscow: same day")
            << newYork << u"2025-03-13T00:00"_s << false << moscow << u"2025-03-12T15:00:00Z"_s
            << u"2025-03-13T06:00:00Z"_s;
        // The clock part of a hearing without a time must not matter: the results are those of the
        // row entered at midnight.
        QTest::newRow("no time, entered unticked at 10:00, in New York")
            << moscow << u"2025-03-13T10:00"_s << false << newYork << u"2025-03-12T22:00:00Z"_s
            << u"2025-03-13T13:00:00Z"_s;
        QTest::newRow("10:00 Moscow in Moscow") << moscow << u"2025-03-13T10:00"_s << true << moscow
                                                << u"2025-03-12T15:00:00Z"_s << u"2025-03-13T05:00:00Z"_s;
        QTest::newRow("10:00 Moscow in Yerevan: two hours before the same instant")
            << moscow << u"2025-03-13T10:00"_s << true << yerevan << u"2025-03-12T14:00:00Z"_s
            << u"2025-03-13T05:00:00Z"_s;
        // 01:00 in Moscow is 22:00Z, or 18:00 on the 12th in New York. A timed hearing follows its
        // instant, so eve moves to 18:00 on the 11th and soon to 16:00 on the 12th.
        QTest::newRow("01:00 Moscow in New York: the day before there")
            << moscow << u"2025-03-13T01:00"_s << true << newYork << u"2025-03-11T22:00:00Z"_s
            << u"2025-03-12T20:00:00Z"_s;
        // 04:00 winter time is 03:00Z, and two real hours earlier is 01:00Z, the second time the
        // clock shows 02:00. The first 02:00, at 00:00Z, would be three hours ahead.
        QTest::newRow("autumn, 04:00 in Berlin: soon at the second 02:00")
            << u"Europe/Berlin"_s << u"2025-10-26T04:00"_s << true << u"Europe/Berlin"_s
            << u"2025-10-25T16:00:00Z"_s << u"2025-10-26T01:00:00Z"_s;
        QTest::newRow("autumn, no time in Berlin, in Moscow")
            << u"Europe/Berlin"_s << u"2025-10-26T00:00"_s << false << moscow << u"2025-10-25T15:00:00Z"_s
            << u"2025-10-26T06:00:00Z"_s;
        QTest::newRow("spring, no time in New York, in Berlin")
            << newYork << u"2025-03-30T00:00"_s << false << u"Europe/Berlin"_s << u"2025-03-29T17:00:00Z"_s
            << u"2025-03-30T07:00:00Z"_s;
    }
    void acrossZones()
    {
        QFETCH(QString, entered);
        QFETCH(QString, wall);
        QFETCH(bool, hasTime);
        QFETCH(QString, zone);
        QFETCH(QString, eve);
        QFETCH(QString, soon);
        // Parsed without a zone, so this is just a carrier for date and time; the zone of entry is
        // attached when the hearing is created.
        const QDateTime local = QDateTime::fromString(wall, Qt::ISODate);
        const QTimeZone here(zone.toLatin1());
        QVERIFY(here.isValid());
        const Hearing h = Hearing::create(
            QDateTime(local.date(), local.time(), QTimeZone(entered.toLatin1())).toUTC(), hasTime);
        // "Now" lies well before every row's reminders, so none is dropped as past and the zone
        // arithmetic is tested alone.
        const QList<ReminderRequest> list = HearingReminders::requests(
            {makeCase(u"1"_s, {h})}, at(u"2025-03-01T00:00:00Z"_s), here, Lang::en);
        QCOMPARE(iso(fireOf(list, HearingReminders::identifier(h.id, HearingReminders::Kind::eve))), eve);
        QCOMPARE(iso(fireOf(list, HearingReminders::identifier(h.id, HearingReminders::Kind::soon))), soon);
    }

    // The notifier waits for the instant, not for a wall-clock reading: in the hour that comes twice it does
    // not fire at the first of the two, and a reminder added in one zone still fires at its instant after
    // the machine moved to another.
    void firesAtItsInstant_data()
    {
        QTest::addColumn<QString>("addedIn");
        QTest::addColumn<QString>("firesIn");
        QTest::addColumn<QString>("fireAt");
        // One hour earlier, at 00:00Z, the clock also shows 02:00. A comparison of wall-clock
        // readings would fire there.
        QTest::newRow("second 02:00 of the autumn night")
            << u"Europe/Berlin"_s << u"Europe/Berlin"_s << u"2025-10-26T01:00:00Z"_s;
        QTest::newRow("first 02:30 of the autumn night")
            << u"Europe/Berlin"_s << u"Europe/Berlin"_s << u"2025-10-26T00:30:00Z"_s;
        // The instant reads 08:00 in Moscow and 09:00 in Yerevan. An hour before it Yerevan
        // already shows 08:00, so a reminder kept as a Moscow reading would come an hour early.
        QTest::newRow("added in Moscow, due in Yerevan")
            << u"Europe/Moscow"_s << u"Asia/Yerevan"_s << u"2025-03-13T05:00:00Z"_s;
        // The opposite error: kept as the reading 09:00, the reminder would come an hour late in
        // Moscow.
        QTest::newRow("added in Yerevan, due in Moscow")
            << u"Asia/Yerevan"_s << u"Europe/Moscow"_s << u"2025-03-13T05:00:00Z"_s;
    }
    void firesAtItsInstant()
    {
        QFETCH(QString, addedIn);
        QFETCH(QString, firesIn);
        QFETCH(QString, fireAt);
        Notifier n;
        QSignalSpy delivered(&n, &Notifier::delivered);
        Clock::setTimeZone(QTimeZone(addedIn.toLatin1()));
        Clock::setNow(at(fireAt).addDays(-1));
        n.add({u"hearing-Z-soon"_s, u"Soon"_s, u"b"_s, at(fireAt)});
        Clock::setTimeZone(QTimeZone(firesIn.toLatin1()));
        // The larger offset comes first so that the clock moves forward, from an hour before the
        // instant to one second before it.
        for (const qint64 before : {3600, 1}) {
            Clock::setNow(at(fireAt).addSecs(-before));
            n.deliverDue();
            QCOMPARE(delivered.size(), 0);
        }
        Clock::setNow(at(fireAt));
        n.deliverDue();
        QCOMPARE(delivered.size(), 1);
    }

    void texts_data()
    {
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("room");
        QTest::addColumn<bool>("hasTime");
        QTest::addColumn<QString>("eveTitle");
        QTest::addColumn<QString>("soonTitle");
        QTest::addColumn<QString>("body");
        QTest::newRow("all parts") << u"А40-1/2025"_s << u"О взыскании"_s << u"12"_s << true
                                   << u"Hearing tomorrow · 13 Mar, 10:30"_s
                                   << u"Hearing soon · 13 Mar, 10:30"_s
                                   << u"А40-1/2025\nО взыскании\nroom 12"_s;
        // Without a time the title loses its date part as well, and the body has no lines for the
        // missing title and room.
        QTest::newRow("no time: no date") << u"2-5/2025"_s << QString() << QString() << false
                                          << u"Hearing tomorrow"_s << u"Hearing soon"_s << u"2-5/2025"_s;
        QTest::newRow("room only") << QString() << QString() << u"3"_s << true
                                   << u"Hearing tomorrow · 13 Mar, 10:30"_s
                                   << u"Hearing soon · 13 Mar, 10:30"_s << u"room 3"_s;
        QTest::newRow("nothing: empty body")
            << QString() << QString() << QString() << true << u"Hearing tomorrow · 13 Mar, 10:30"_s
            << u"Hearing soon · 13 Mar, 10:30"_s << QString();
    }
    void texts()
    {
        QFETCH(QString, number);
        QFETCH(QString, title);
        QFETCH(QString, room);
        QFETCH(bool, hasTime);
        QFETCH(QString, eveTitle);
        QFETCH(QString, soonTitle);
        QFETCH(QString, body);
        // Both instants fall on 13 March in Berlin, at 10:30 and at midnight, so every row yields
        // both reminders at noon on the 12th.
        const Hearing h =
            hearing(hasTime ? u"2025-03-13T09:30:00Z"_s : u"2025-03-12T23:00:00Z"_s, hasTime, room);
        const QList<ReminderRequest> list = HearingReminders::requests(
            {makeCase(number, {h}, title)}, at(u"2025-03-12T11:00:00Z"_s), berlin, Lang::en);
        // A failed comparison leaves the function, which keeps the indexing below within the list.
        QCOMPARE(list.size(), 2);
        // The identifier is spelled out here instead of being taken from the helper, so a change
        // of its format is noticed: upper-case id without braces, between the "hearing-" prefix
        // and the kind.
        QCOMPARE(list[0].identifier,
                 u"hearing-"_s + h.id.toString(QUuid::WithoutBraces).toUpper() + u"-eve"_s);
        QCOMPARE(list[1].identifier,
                 u"hearing-"_s + h.id.toString(QUuid::WithoutBraces).toUpper() + u"-soon"_s);
        QCOMPARE(list[0].title, eveTitle);
        QCOMPARE(list[1].title, soonTitle);
        QCOMPARE(list[0].body, body);
        QCOMPARE(list[1].body, body);
    }

    // The language argument decides, although the current language is English. The title is
    // compared at both ends and the month name between them is left open.
    void titleFollowsTheInterfaceLanguage()
    {
        const Hearing h = hearing(u"2025-03-13T09:30:00Z"_s, true, u"5"_s);
        const QList<ReminderRequest> list = HearingReminders::requests(
            {makeCase(u"1"_s, {h})}, at(u"2025-03-12T11:00:00Z"_s), berlin, Lang::ru);
        QCOMPARE(list.size(), 2);
        QVERIFY2(list[0].title.startsWith(u"Завтра заседание · 13 "_s), qPrintable(list[0].title));
        QVERIFY2(list[0].title.endsWith(u", 10:30"_s), qPrintable(list[0].title));
        QCOMPARE(list[0].body, u"1\nзал 5"_s);
    }

    // Of four hearings one survives. The archived case holds a coming hearing, so it is the case's
    // flag that excludes it and not the date.
    void skipsPostponedArchivedAndPast()
    {
        Hearing postponed = hearing(u"2025-03-14T09:00:00Z"_s);
        postponed.postponed = true;
        const Hearing past = hearing(u"2025-03-10T09:00:00Z"_s);
        const Hearing coming = hearing(u"2025-03-15T09:00:00Z"_s);
        CourtCase archived = makeCase(u"A"_s, {hearing(u"2025-03-16T09:00:00Z"_s)});
        archived.archived = true;
        const QList<ReminderRequest> list =
            HearingReminders::requests({makeCase(u"B"_s, {postponed, past, coming}), archived},
                                       at(u"2025-03-12T11:00:00Z"_s), berlin, Lang::en);
        QCOMPARE(identifiers(list),
                 (QStringList{HearingReminders::identifier(coming.id, HearingReminders::Kind::eve),
                              HearingReminders::identifier(coming.id, HearingReminders::Kind::soon)}));
    }

    // 40 coming hearings, the farthest first in the lists: the 60 reminders go to the 30 nearest.
    void capKeepsTheNearestHearings()
    {
        // Built farthest first, from day 40 down to day 1, so taking the first 30 in input order
        // would keep the wrong ones.
        QList<CourtCase> cases;
        QList<Hearing> all;
        for (int i = 40; i >= 1; --i) {
            const Hearing h = hearing(iso(at(u"2025-03-12T09:00:00Z"_s).addDays(i)));
            all.prepend(h); // all[0] is the nearest
            cases.append(makeCase(QString::number(i), {h}));
        }
        const QList<ReminderRequest> list =
            HearingReminders::requests(cases, at(u"2025-03-12T11:00:00Z"_s), berlin, Lang::en);
        // Must hold before the loop, which reads entries 0 to 59: each hearing i has its eve
        // reminder at 2i and its soon reminder at 2i + 1.
        QCOMPARE(list.size(), HearingReminders::maxPerPass);
        for (int i = 0; i < 30; ++i) {
            QCOMPARE(list[2 * i].identifier,
                     HearingReminders::identifier(all[i].id, HearingReminders::Kind::eve));
            QCOMPARE(list[2 * i + 1].identifier,
                     HearingReminders::identifier(all[i].id, HearingReminders::Kind::soon));
        }
    }

    // An undefined value stands for a missing key and is not written at all. Just the boolean
    // false switches reminders off; a string such as "no" leaves them on.
    void switchOffOnlyClears_data()
    {
        QTest::addColumn<QJsonValue>("notify");
        QTest::addColumn<bool>("made");
        QTest::newRow("absent") << QJsonValue(QJsonValue::Undefined) << true;
        QTest::newRow("true") << QJsonValue(true) << true;
        QTest::newRow("false") << QJsonValue(false) << false;
        QTest::newRow("not a flag") << QJsonValue(u"no"_s) << true;
    }
    void switchOffOnlyClears()
    {
        QFETCH(QJsonValue, notify);
        QFETCH(bool, made);
        Clock::setNow(at(u"2025-03-12T11:00:00Z"_s));
        Notifier n;
        // One pending reminder outside the "hearing-" prefix and one stale reminder with it. A
        // pass must leave the first and withdraw the second, whether the switch is on or off.
        n.add({u"other-1"_s, u"t"_s, u"b"_s, at(u"2025-03-20T11:00:00Z"_s)});
        n.add({u"hearing-OLD-eve"_s, u"t"_s, u"b"_s, at(u"2025-03-20T11:00:00Z"_s)});
        if (!notify.isUndefined())
            Settings::app().setValue(u"notify"_s, notify);
        QCOMPARE(Notifier::enabled(), made);
        QSignalSpy passes(&n, &Notifier::rescheduled);
        const Hearing h = hearing(u"2025-03-13T09:30:00Z"_s);
        n.reschedule({makeCase(u"1"_s, {h})});
        QStringList expected{u"other-1"_s};
        if (made)
            expected << HearingReminders::identifier(h.id, HearingReminders::Kind::eve)
                     << HearingReminders::identifier(h.id, HearingReminders::Kind::soon);
        // Sorted on both sides, since the test is about which reminders are pending and not about
        // their order.
        QStringList got = identifiers(n.pending());
        got.sort();
        expected.sort();
        QCOMPARE(got, expected);
        // A pass with the switch off is announced too, with a count of zero. The count covers the
        // reminders made, not the unrelated one still pending.
        QCOMPARE(passes.size(), 1);
        QCOMPARE(passes[0][0].toInt(), made ? 2 : 0);
    }

    // Through a real bus to a notification server: the texts, the wall-clock minute across the spring change,
    // and a machine that slept past a reminder shows it once on waking.
    void deliveredToTheNotificationServer()
    {
        // The server must be on the bus before the notifier has anything to send.
        FakeNotificationServer server;
        QVERIFY(server.isRegistered());
        Notifier n;
        QSignalSpy delivered(&n, &Notifier::delivered);
        Clock::setNow(at(u"2025-03-29T11:00:00Z"_s));
        const Hearing h = hearing(u"2025-03-31T08:00:00Z"_s, true, u"12"_s);
        // The title holds an ampersand and angle brackets, which are expected to arrive unchanged
        // because this server does not announce markup support.
        n.reschedule({makeCase(u"А40-1/2025"_s, {h}, u"О взыскании & <иные>"_s)});
        QCOMPARE(n.pending().size(), 2);

        Clock::setNow(at(u"2025-03-30T15:59:59Z"_s)); // 17:59:59 summer time
        n.deliverDue();
        QCOMPARE(delivered.size(), 0);
        Clock::setNow(at(u"2025-03-30T16:00:00Z"_s));
        n.deliverDue();
        QCOMPARE(delivered.size(), 1);
        // The message travels over the bus and arrives through the event loop, so the server's
        // side is polled, while the notifier's own signal can be compared at once.
        QTRY_COMPARE(server.shown.size(), 1);
        QCOMPARE(server.shown[0].appName, u"Pellanor"_s);
        QCOMPARE(server.shown[0].summary, u"Hearing tomorrow · 31 Mar, 10:00"_s);
        QCOMPARE(server.shown[0].body, u"А40-1/2025\nО взыскании & <иные>\nroom 12"_s);
        QCOMPARE(server.shown[0].hints.value(u"sound-name"_s).toString(), u"message-new-instant"_s);
        // Filed under the application, and a click on it is answered.
        QCOMPARE(server.shown[0].icon, u"velmora"_s);
        QCOMPARE(server.shown[0].hints.value(u"desktop-entry"_s).toString(), u"velmora"_s);
        QCOMPARE(server.shown[0].actions, (QStringList{u"default"_s, u"Open"_s}));
        QSignalSpy activated(&n, &Notifier::activated);
        // Of the three clicks, one activation is expected. It carries the reminder's identifier,
        // not the server's number, so a listener can find the hearing.
        server.click(1, u"other"_s);
        server.click(7); // not one of ours
        server.click(1);
        QTRY_COMPARE(activated.size(), 1);
        QCOMPARE(activated.at(0).at(0).toString(),
                 HearingReminders::identifier(h.id, HearingReminders::Kind::eve));

        // Asleep from before 08:00 until noon: the soon reminder comes on waking, once.
        Clock::setNow(at(u"2025-03-31T10:00:00Z"_s));
        // The slot is called by name with false, the value the system's sleep signal carries on
        // waking. deliverDue follows at once, and the two together must add one delivery, not two.
        QMetaObject::invokeMethod(&n, "onPrepareForSleep", Q_ARG(bool, false));
        n.deliverDue();
        QCOMPARE(delivered.size(), 2);
        QTRY_COMPARE(server.shown.size(), 2);
        QCOMPARE(server.shown[1].summary, u"Hearing soon · 31 Mar, 10:00"_s);
        QVERIFY(n.pending().isEmpty());
        QCOMPARE(server.asked, 2); // and no third on its way
    }

    void markupServerGetsAnEscapedBody()
    {
        FakeNotificationServer server;
        QVERIFY(server.isRegistered());
        // Set before the notifier exists, so it meets these capabilities whenever it asks for
        // them.
        server.capabilities = {u"body"_s, u"body-markup"_s};
        Notifier n;
        // Due a minute ago by the real clock, as this test does not pin the time, so the first
        // delivery call sends it.
        n.add({u"hearing-X-eve"_s, u"T"_s, u"A & B <b>1</b>"_s, Clock::now().addSecs(-60)});
        n.deliverDue();
        QTRY_COMPARE(server.shown.size(), 1);
        QCOMPARE(server.shown[0].body, u"A &amp; B &lt;b&gt;1&lt;/b&gt;"_s);
    }

    // A reminder whose minute has come is shown without anyone asking: the notifier's own wake-up, set for
    // the reminder's instant (at the latest half a minute on, to look at the clock again), delivers it.
    void timerDeliversOnItsOwn()
    {
        FakeNotificationServer server;
        QVERIFY(server.isRegistered());
        WakeTimer::setManual(true);
        // Restores automatic timers even when a failed comparison leaves the function early.
        const auto automatic = qScopeGuard([] { WakeTimer::setManual(false); });
        Clock::setNow(at(u"2025-03-12T11:00:00Z"_s));
        Notifier n;
        QSignalSpy delivered(&n, &Notifier::delivered);
        n.add({u"hearing-Y-soon"_s, u"Now"_s, u"b"_s, at(u"2025-03-12T11:00:20Z"_s)});
        n.add({u"hearing-Y-eve"_s, u"Later"_s, u"b"_s, at(u"2025-03-12T11:05:00Z"_s)});
        // Two reminders share a single wake-up, set for the nearer one, 20 seconds away.
        QCOMPARE(WakeTimer::pending(), 1);
        Clock::setNow(at(u"2025-03-12T11:00:20Z"_s));
        QCOMPARE(WakeTimer::fireAll(), 1);
        QCOMPARE(delivered.size(), 1);
        QTRY_COMPARE(server.shown.size(), 1);
        QCOMPARE(server.shown[0].summary, u"Now"_s);
        QCOMPARE(WakeTimer::pending(), 1); // the next one far: a look at the clock meanwhile
        // Half a minute later the second reminder, due at 11:05, is still ahead. The wake-up
        // delivers nothing and has to arm the next one, or the chain would end here.
        Clock::setNow(at(u"2025-03-12T11:00:50Z"_s));
        QCOMPARE(WakeTimer::fireAll(), 1);
        QCOMPARE(delivered.size(), 1);
        QCOMPARE(WakeTimer::pending(), 1);
        // The jump passes 11:05, so this look at the clock finds the reminder due. With nothing
        // left to wait for, no wake-up stays armed.
        Clock::setNow(at(u"2025-03-12T11:06:00Z"_s)); // the clock was set forward
        QCOMPARE(WakeTimer::fireAll(), 1);
        QCOMPARE(delivered.size(), 2);
        QCOMPARE(WakeTimer::pending(), 0);
    }

    // A pass withdraws the reminders of hearings that were postponed, archived or deleted: they never reach
    // the server, while the others still do.
    void staleRemindersAreWithdrawn()
    {
        FakeNotificationServer server;
        QVERIFY(server.isRegistered());
        Notifier n;
        Clock::setNow(at(u"2025-03-12T11:00:00Z"_s));
        CourtCase a = makeCase(u"A-1"_s, {hearing(u"2025-03-14T09:00:00Z"_s)});
        CourtCase b = makeCase(u"B-2"_s, {hearing(u"2025-03-14T10:00:00Z"_s)});
        CourtCase c = makeCase(u"C-3"_s, {hearing(u"2025-03-14T11:00:00Z"_s)});
        CourtCase d = makeCase(u"D-4"_s, {hearing(u"2025-03-14T12:00:00Z"_s)});
        n.reschedule({a, b, c, d});
        // Four hearings with two reminders each, all still ahead on 12 March.
        QCOMPARE(n.pending().size(), 8);

        // Three ways for a hearing to drop out: postponed, in an archived case, or absent from the
        // list. The second pass gets the full remaining list, as whatever it does not name is
        // withdrawn.
        a.hearings[0].postponed = true;
        c.archived = true;
        n.reschedule({a, b, c}); // d deleted
        QCOMPARE(n.pending().size(), 2);
        QVERIFY(identifiers(n.pending()).first().contains(UuidText::toString(b.hearings[0].id)));

        // Later than all eight original fire times, so a reminder that had wrongly stayed pending
        // would be sent now and would show up in the counts.
        Clock::setNow(at(u"2025-03-15T11:00:00Z"_s));
        n.deliverDue();
        QTRY_COMPARE(server.shown.size(), 2);
        QCOMPARE(server.asked, 2); // and no third on its way
        // The body is the bare case number, since these cases have no title and no room, and so it
        // tells which case a notification came from.
        for (const auto &s : server.shown)
            QCOMPARE(s.body, u"B-2"_s);
    }

private:
    // A member, so it is set up before the first slot runs and lasts until the test object is
    // destroyed.
    TestHome m_home;
};

// The session bus is requested for the whole program, because the tests with the fake notification
// server register on it.
PELLANOR_TEST_MAIN(tst_HearingReminders, .sessionBus = true)

#include "tst_HearingReminders.moc"
