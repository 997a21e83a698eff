/*
 * Drives a time zone watch with a test clock, so that clock changes and moves to another zone
 * happen on demand. A test sets the zone and, if needed, the time before it makes the watch, since
 * what the watch finds then is what later looks are compared with. It then alters the clock or
 * zone, causes a look by a fired timer, a direct check() or a replaced file, and counts the
 * changed signals. Clock and WakeTimer hold process-wide state, which cleanup() resets.
 */
#include "Clock.h"
#include "IsoDate.h"
#include "TestMain.h"
#include "TimeZoneWatch.h"
#include "WakeTimer.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::Literals::StringLiterals;

namespace {
QDateTime at(const QString &iso)
{
    // The text must parse, as the result is dereferenced without a check.
    return *IsoDate::parse(iso);
}
} // namespace

class tst_TimeZoneWatch : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs this after every data row, even when a failed QCOMPARE has left the test early,
    // so no row inherits a frozen clock.
    void cleanup()
    {
        Clock::setNow(std::nullopt);
        Clock::setTimeZone(std::nullopt);
        WakeTimer::setManual(false);
    }

    // The watch wakes at the zone's next clock change, looks again and tells of the new offset; a look that
    // finds the zone as it was tells nothing.
    void clockChanges_data()
    {
        QTest::addColumn<QString>("zone");
        QTest::addColumn<QString>("now");
        QTest::addColumn<QString>("next"); // the next look
        QTest::addColumn<bool>("changes"); // whether the look at `next` finds a new offset
        QTest::newRow("Berlin, autumn")
            << u"Europe/Berlin"_s << u"2025-10-26T00:30:00Z"_s << u"2025-10-26T01:00:00Z"_s << true;
        // The change is five hours off, so it comes before the six-hour look would.
        QTest::newRow("Berlin, spring")
            << u"Europe/Berlin"_s << u"2025-03-29T20:00:00Z"_s << u"2025-03-30T01:00:00Z"_s << true;
        // 07:00 UTC is 02:00 in New York, still on winter time, when the clocks jump to 03:00.
        QTest::newRow("New York, spring")
            << u"America/New_York"_s << u"2025-03-09T05:00:00Z"_s << u"2025-03-09T07:00:00Z"_s << true;
        QTest::newRow("Berlin, far from a change: a look every six hours")
            << u"Europe/Berlin"_s << u"2025-06-01T00:00:00Z"_s << u"2025-06-01T06:00:00Z"_s << false;
        QTest::newRow("Moscow, no changes")
            << u"Europe/Moscow"_s << u"2025-06-01T00:00:00Z"_s << u"2025-06-01T06:00:00Z"_s << false;
    }
    void clockChanges()
    {
        QFETCH(QString, zone);
        QFETCH(QString, now);
        QFETCH(QString, next);
        QFETCH(bool, changes);
        Clock::setTimeZone(QTimeZone(zone.toLatin1()));
        Clock::setNow(at(now));
        // Must precede the watch, so that its first timer is already one that fireAll() can end.
        WakeTimer::setManual(true);
        TimeZoneWatch watch;
        QSignalSpy changed(&watch, &TimeZoneWatch::changed);
        QCOMPARE(watch.nextCheck(), at(next));
        QCOMPARE(WakeTimer::pending(), 1);
        watch.check();
        QCOMPARE(changed.size(), 0);
        // One second past the change, so the look falls clearly on its far side.
        Clock::setNow(at(next).addSecs(1));
        QCOMPARE(WakeTimer::fireAll(), 1);
        QCOMPARE(changed.size(), changes ? 1 : 0);
        QCOMPARE(WakeTimer::pending(), 1); // armed for the change after
        // A repeated look must not tell of the same change twice.
        watch.check();
        QCOMPARE(changed.size(), changes ? 1 : 0);
        QVERIFY(watch.nextCheck() > at(next));
    }

    // A move to another zone: told whether the offset differs or only the name.
    void movedZone_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::newRow("Moscow to Yerevan") << u"Europe/Moscow"_s << u"Asia/Yerevan"_s;
        // Both zones are at UTC+1 on the test's date, so only the name can give the signal.
        QTest::newRow("Berlin to Paris: same offset") << u"Europe/Berlin"_s << u"Europe/Paris"_s;
        QTest::newRow("Moscow to New York") << u"Europe/Moscow"_s << u"America/New_York"_s;
    }
    void movedZone()
    {
        QFETCH(QString, from);
        QFETCH(QString, to);
        Clock::setNow(at(u"2025-03-12T11:00:00Z"_s));
        Clock::setTimeZone(QTimeZone(from.toLatin1()));
        TimeZoneWatch watch;
        QSignalSpy changed(&watch, &TimeZoneWatch::changed);
        Clock::setTimeZone(QTimeZone(to.toLatin1()));
        watch.check();
        QCOMPARE(changed.size(), 1);
    }

    // The zone setting's file is replaced (as the date settings do): the watch looks at once.
    void settingReplaced()
    {
        QTemporaryDir etc;
        QVERIFY(etc.isValid());
        const QString localtime = etc.filePath(u"localtime"_s);
        QVERIFY(QFile::link(u"/usr/share/zoneinfo/Europe/Moscow"_s, localtime));
        Clock::setNow(at(u"2025-03-12T11:00:00Z"_s));
        Clock::setTimeZone(QTimeZone("Europe/Moscow"));
        TimeZoneWatch watch(localtime, nullptr);
        QSignalSpy changed(&watch, &TimeZoneWatch::changed);

        // The clock's zone moves first, so the look that the file replacement starts already finds
        // Yerevan.
        Clock::setTimeZone(QTimeZone("Asia/Yerevan"));
        const QString next = etc.filePath(u"localtime.new"_s);
        QVERIFY(QFile::link(u"/usr/share/zoneinfo/Asia/Yerevan"_s, next));
        // QFile::rename() does not overwrite an existing file, so the old link has to go first.
        QVERIFY(QFile::remove(localtime));
        QVERIFY(QFile::rename(next, localtime));
        QVERIFY(changed.wait(TestMain::hangGuardMs));
    }
};

PELLANOR_TEST_MAIN(tst_TimeZoneWatch)

#include "tst_TimeZoneWatch.moc"
