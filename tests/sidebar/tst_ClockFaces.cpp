/*
 * Sets the clock, language or theme and compares the values from which the desk clock is drawn;
 * nothing is painted. ClockTime turns an instant, a language and a zone into hour, minute, second
 * and an optional afternoon flag, and the retro and flip faces are built from that. The analog
 * hands are worked out straight from the instant and the zone. Clock, language and settings are
 * shared state, so init resets the home and the zone before each row. Segments and polar points
 * depend on their arguments alone.
 */
#include "Clock.h"
#include "Settings.h"
#include "TestHome.h"
#include "TestMain.h"

#include "ClockColors.h"
#include "ClockFaces.h"
#include "ClockTime.h"
#include "SegmentShape.h"

using namespace Qt::Literals::StringLiterals;

// Lets the type be a test column for addColumn and QFETCH; the macro has to stand outside any
// namespace.
Q_DECLARE_METATYPE(Lang)
Q_DECLARE_METATYPE(AppTheme)

namespace {
// A fixed zone keeps the results independent of the machine's own. On the date used below it is
// three hours ahead of UTC.
const QTimeZone kZone("Europe/Moscow");

// A wall-clock time in kZone. Its UTC form can fall on the day before: at(0, 30, 0) is 21:30 UTC
// on 4 March.
QDateTime at(int h, int m, int s)
{
    return QDateTime(QDate(2025, 3, 5), QTime(h, m, s), kZone);
}
} // namespace

// What each face of the desk clock shows at chosen times: the 12- and 24-hour time, the retro display's
// digits, blank tens and colon, the flip cards, the analog hands, the lit segments of each digit and the
// colours.
class tst_ClockFaces : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls this before every row as well as every plain slot, so a stored language or
    // theme does not leak into the next one.
    void init()
    {
        TestHome::clear();
        Clock::setTimeZone(kZone);
    }

    void faces_data()
    {
        QTest::addColumn<Lang>("lang");
        QTest::addColumn<QDateTime>("when");
        // The hour as shown, not as stored: half past midnight is 12 in English and 0 in Russian.
        QTest::addColumn<int>("h");
        QTest::addColumn<int>("pm"); // -1: 24-hour mode
        QTest::addColumn<QString>("digits");
        // False when a 12-hour time has a zero in the tens of the hour. The digits column still
        // holds that zero, as 0905 does; it is only not shown.
        QTest::addColumn<bool>("tensShown");
        // Opacity of the blinking colon: 1.0 on even seconds and 0.15 on odd ones, so second 7 is
        // dim and second 10 is bright.
        QTest::addColumn<qreal>("colon");
        QTest::addColumn<QString>("marker");
        QTest::addColumn<QString>("flipHours");
        QTest::addColumn<QString>("flipMinutes");
        QTest::newRow("en 09:05:07") << Lang::en << at(9, 5, 7) << 9 << 0 << u"0905"_s << false << 0.15
                                     << u"AM"_s << u"9"_s << u"05"_s;
        // Hour 0 turns into 12 and stays AM; a plain remainder by 12 would show 0.
        QTest::newRow("en 00:30") << Lang::en << at(0, 30, 0) << 12 << 0 << u"1230"_s << true << 1.0
                                  << u"AM"_s << u"12"_s << u"30"_s;
        // Noon keeps its 12 but is already PM, so the afternoon starts at 12 and not at 13.
        QTest::newRow("en 12:00") << Lang::en << at(12, 0, 0) << 12 << 1 << u"1200"_s << true << 1.0
                                  << u"PM"_s << u"12"_s << u"00"_s;
        QTest::newRow("en 11:59:59") << Lang::en << at(11, 59, 59) << 11 << 0 << u"1159"_s << true << 0.15
                                     << u"AM"_s << u"11"_s << u"59"_s;
        QTest::newRow("en 23:45:10") << Lang::en << at(23, 45, 10) << 11 << 1 << u"1145"_s << true << 1.0
                                     << u"PM"_s << u"11"_s << u"45"_s;
        QTest::newRow("en 13:07") << Lang::en << at(13, 7, 2) << 1 << 1 << u"0107"_s << false << 1.0
                                  << u"PM"_s << u"1"_s << u"07"_s;
        // In 24-hour mode the leading zero is shown on both faces and the marker is empty, unlike
        // the English row for the same time.
        QTest::newRow("ru 09:05") << Lang::ru << at(9, 5, 7) << 9 << -1 << u"0905"_s << true << 0.15
                                  << QString() << u"09"_s << u"05"_s;
        QTest::newRow("ru 00:30") << Lang::ru << at(0, 30, 0) << 0 << -1 << u"0030"_s << true << 1.0
                                  << QString() << u"00"_s << u"30"_s;
        QTest::newRow("hy 23:59:58") << Lang::hy << at(23, 59, 58) << 23 << -1 << u"2359"_s << true << 1.0
                                     << QString() << u"23"_s << u"59"_s;
        // Arabic writes its times on a 12-hour clock, in its own digits, as the hearing list does.
        QTest::newRow("ar 07:00") << Lang::ar << at(7, 0, 1) << 7 << 0 << u"0700"_s << false << 0.15 << u"ص"_s
                                  << u"٧"_s << u"٠٠"_s;
        // The retro digits are plain numbers in any language; the marker and the flip cards are
        // what change to Arabic. The hour card has no leading zero.
        QTest::newRow("ar 19:30") << Lang::ar << at(19, 30, 0) << 7 << 1 << u"0730"_s << false << 1.0
                                  << u"م"_s << u"٧"_s << u"٣٠"_s;
    }
    void faces()
    {
        QFETCH(Lang, lang);
        QFETCH(QDateTime, when);
        QFETCH(int, h);
        QFETCH(int, pm);
        QFETCH(QString, digits);
        QFETCH(bool, tensShown);
        QFETCH(qreal, colon);
        QFETCH(QString, marker);
        QFETCH(QString, flipHours);
        QFETCH(QString, flipMinutes);

        // Through the injectable clock and the stored language, as the sidebar's clock reads them.
        Clock::setNow(when.toUTC());
        Langs::setCurrent(lang);
        // Takes the instant and language set just above and the zone set in init; the next check
        // demands the same result from explicit arguments.
        const ClockTime t = ClockTime::now();
        QCOMPARE(t, ClockTime::from(when, lang, kZone));
        QCOMPARE(t.h, h);
        QCOMPARE(t.m, when.time().minute());
        QCOMPARE(t.s, when.time().second());
        // A flag is present only in 12-hour mode. This check guards the dereference below.
        QCOMPARE(t.pm.has_value(), pm >= 0);
        if (pm >= 0)
            QCOMPARE(*t.pm, pm == 1);

        const ClockFaces::Retro retro = ClockFaces::retro(t);
        QString shown;
        // Joining the digits as text keeps leading zeros visible: 0, 9, 0, 5 becomes 0905.
        for (int d : retro.digits)
            shown += QString::number(d);
        QCOMPARE(shown, digits);
        QCOMPARE(retro.tensShown, tensShown);
        QCOMPARE(retro.colonOpacity, colon);
        QCOMPARE(retro.marker, marker);

        const ClockFaces::Flip flip = ClockFaces::flip(t);
        QCOMPARE(flip.hours, flipHours);
        QCOMPARE(flip.minutes, flipMinutes);
    }

    void timeInTheUsersZone()
    {
        // The same instant reads as the hour of the zone asked for.
        const QDateTime instant(QDate(2025, 7, 1), QTime(6, 0), Qt::UTC);
        // Yerevan is four hours ahead of UTC, so 06:00 becomes 10.
        QCOMPARE(ClockTime::from(instant, Lang::ru, QTimeZone("Asia/Yerevan")).h, 10);
        // In July New York is on summer time, four hours behind UTC; its winter offset would give
        // 1.
        QCOMPARE(ClockTime::from(instant, Lang::ru, QTimeZone("America/New_York")).h, 2);
        // An invalid date gives a default ClockTime and no made-up hour.
        QCOMPARE(ClockTime::from(QDateTime(), Lang::ru, kZone), ClockTime{});
    }

    void hands_data()
    {
        QTest::addColumn<QDateTime>("when");
        // Angles are in degrees, clockwise from 12 o'clock.
        QTest::addColumn<qreal>("hour");
        QTest::addColumn<qreal>("minute");
        QTest::addColumn<qreal>("second");
        QTest::newRow("03:00:00") << at(3, 0, 0) << 90.0 << 0.0 << 0.0;
        QTest::newRow("15:00:00 same as 03:00") << at(15, 0, 0) << 90.0 << 0.0 << 0.0;
        QTest::newRow("00:00:00") << at(0, 0, 0) << 0.0 << 0.0 << 0.0;
        // The hour hand moves between the marks: 6.5 hours times 30 degrees is 195.
        QTest::newRow("06:30:00") << at(6, 30, 0) << 195.0 << 180.0 << 0.0;
        // Seconds carry into the minute hand and both into the hour hand: 45.5 minutes times 6 is
        // 273, and (9 + 45.5 / 60) times 30 is 292.75.
        QTest::newRow("09:45:30") << at(9, 45, 30) << 292.75 << 273.0 << 180.0;
        // Just before noon both slow hands stand a little short of 360 and must not be rounded up
        // to it.
        QTest::newRow("11:59:59") << at(11, 59, 59) << (11 + (59 + 59 / 60.0) / 60.0) * 30.0
                                  << (59 + 59 / 60.0) * 6.0 << 354.0;
    }
    void hands()
    {
        QFETCH(QDateTime, when);
        QFETCH(qreal, hour);
        QFETCH(qreal, minute);
        QFETCH(qreal, second);
        Clock::setNow(when.toUTC());
        const ClockFaces::Hands h = ClockFaces::hands(Clock::now(), Clock::timeZone());
        // An absolute tolerance is used because several expected angles are 0, where a relative
        // comparison such as QCOMPARE's would reject even a tiny rounding error.
        QVERIFY(qAbs(h.hour - hour) < 1e-9);
        QVERIFY(qAbs(h.minute - minute) < 1e-9);
        QVERIFY(qAbs(h.second - second) < 1e-9);
    }

    void polarPoints()
    {
        const QPointF c(38, 38);
        // Sine and cosine leave small remainders at right angles, so points are compared by the
        // sum of their x and y distances.
        const auto near = [](QPointF a, QPointF b) { return (a - b).manhattanLength() < 1e-9; };
        QVERIFY(near(ClockFaces::polar(c, 0, 10), QPointF(38, 28)));  // 12 o'clock is up
        QVERIFY(near(ClockFaces::polar(c, 90, 10), QPointF(48, 38))); // 3 o'clock is right
        // The y axis points down, so 180 degrees adds the length: 38 + 5 is 43.
        QVERIFY(near(ClockFaces::polar(c, 180, 5), QPointF(38, 43))); // the hands' tails
        QVERIFY(near(ClockFaces::polar(c, 270, 10), QPointF(28, 38)));
    }

    void segments_data()
    {
        QTest::addColumn<int>("value");
        QTest::addColumn<QString>("lit"); // segments a to g
        QTest::newRow("0") << 0 << u"abcdef"_s;
        QTest::newRow("1") << 1 << u"bc"_s;
        QTest::newRow("2") << 2 << u"abdeg"_s;
        QTest::newRow("3") << 3 << u"abcdg"_s;
        QTest::newRow("4") << 4 << u"bcfg"_s;
        QTest::newRow("5") << 5 << u"acdfg"_s;
        QTest::newRow("6") << 6 << u"acdefg"_s;
        QTest::newRow("7") << 7 << u"abc"_s;
        QTest::newRow("8") << 8 << u"abcdefg"_s;
        QTest::newRow("9") << 9 << u"abcdfg"_s;
        // Values outside 0 to 9 are clamped to the nearest digit; they are neither left blank nor
        // wrapped round.
        QTest::newRow("below 0 is 0") << -3 << u"abcdef"_s;
        QTest::newRow("above 9 is 9") << 12 << u"abcdfg"_s;
    }
    void segments()
    {
        QFETCH(int, value);
        QFETCH(QString, lit);
        QString got;
        // Relies on the enumerators a to g being consecutive. The letters are collected in that
        // order, so the lit column has to be alphabetical.
        for (int s = SegmentShape::a; s <= SegmentShape::g; ++s)
            if (SegmentShape::isLit(value, SegmentShape::Segment(s)))
                got += QChar(u'a' + s);
        QCOMPARE(got, lit);
    }

    void segmentGeometry()
    {
        // A 15 x 28 digit: thickness 3, slant 1.8 at the top and none at the bottom.
        const QList<QPolygonF> s = SegmentShape::segments(QSizeF(15, 28));
        // Checked before the segments are indexed by their enumerators.
        QCOMPARE(s.size(), 7);
        for (const QPolygonF &hexagon : s)
            QCOMPARE(hexagon.size(), 6);
        // The full slant, 1.8. A point at height y moves right by (1 - y / 28) * k, so for segment
        // a below, x is 2.7 + 1.704, about 4.404.
        const qreal k = 0.12 * 15;
        // a: the first corner (ht + g, ht) moved right by (1 - ht / H) * k.
        QVERIFY(qAbs(s[SegmentShape::a][0].x() - (1.5 + 1.2 + (1 - 1.5 / 28) * k)) < 1e-9);
        // The slant moves points sideways only, so y stays at half the thickness.
        QCOMPARE(s[SegmentShape::a][0].y(), 1.5);
        // d sits at H - ht; its corners lean least.
        QCOMPARE(s[SegmentShape::d][0].y(), 28 - 1.5);
        // c ends at the bottom gap, at x = W - ht with almost no slant.
        QVERIFY(qAbs(s[SegmentShape::c][3].x() - (15 - 1.5 + (1 - (28 - 1.5 - 1.2) / 28) * k)) < 1e-9);
        // 25.3, close to the bottom: the slant left there is about 0.17, which puts x near 13.67.
        QCOMPARE(s[SegmentShape::c][3].y(), 28 - 1.5 - 1.2);
        // g is the middle bar.
        QCOMPARE(s[SegmentShape::g][0].y(), 14.0);
        // Every segment stays inside the digit's width plus the slant.
        for (const QPolygonF &hexagon : s) {
            const QRectF r = hexagon.boundingRect();
            // The right limit is 16.8, since the slanted top may pass the nominal width of 15 by
            // up to k.
            QVERIFY(r.left() >= 0 && r.right() <= 15 + k && r.top() >= 0 && r.bottom() <= 28);
        }
    }

    void colours_data()
    {
        QTest::addColumn<QString>("stored");
        // Colours are compared as plain 0xRRGGBB numbers.
        QTest::addColumn<uint>("digit");
        QTest::addColumn<uint>("body");
        QTest::addColumn<uint>("bodyShade");
        QTest::addColumn<uint>("screen");
        QTest::newRow("ivory") << u"ivory"_s << 0xffa232u << 0xf1e6d6u << 0x5a463au << 0x241b16u;
        QTest::newRow("classic") << u"classic"_s << 0x45d3ffu << 0xe7ebf4u << 0x4a5368u << 0x111827u;
        QTest::newRow("sage") << u"sage"_s << 0x6dff9eu << 0xdde9dau << 0x3e5446u << 0x14201au;
        QTest::newRow("sepia") << u"sepia"_s << 0xffb54au << 0xead9bdu << 0x5e4630u << 0x2a1e14u;
        QTest::newRow("graphite") << u"graphite"_s << 0xff7a2eu << 0x3b3c42u << 0x151517u << 0x111113u;
        QTest::newRow("midnight") << u"midnight"_s << 0x5bc8ffu << 0x243352u << 0x0a101eu << 0x070c18u;
        // An unknown name falls back to ivory, so the four numbers repeat the first row and must
        // change with it.
        QTest::newRow("unknown theme") << u"neon"_s << 0xffa232u << 0xf1e6d6u << 0x5a463au << 0x241b16u;
    }
    void colours()
    {
        QFETCH(QString, stored);
        QFETCH(uint, digit);
        QFETCH(uint, body);
        QFETCH(uint, bodyShade);
        QFETCH(uint, screen);
        // Written straight to the settings. All rows run in one process, so current() has to
        // follow the new value and not keep the theme of an earlier row.
        Settings::group().setValue(u"theme"_s, stored);
        const ClockColors &c = ClockColors::current();
        QCOMPARE(uint(c.digit), digit);
        QCOMPARE(uint(c.body), body);
        QCOMPARE(uint(c.bodyShade), bodyShade);
        QCOMPARE(uint(c.screen), screen);
    }
};

PELLANOR_TEST_MAIN(tst_ClockFaces, .home = true)
#include "tst_ClockFaces.moc"
