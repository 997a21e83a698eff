/*
 * Checks dates, times and numbers in several interface languages, and the colours of the theme
 * palette, against exact values written here. The instants are built in UTC and the zone is set
 * through Clock before they are formatted, so the machine's own zone has no say in the result.
 * That zone is shared by the whole process, which is why it is dropped again after each test. The
 * palette test needs neither dates nor a zone.
 */
#include "Clock.h"
#include "DateText.h"
#include "L10n.h"
#include "Numerals.h"
#include "TestMain.h"
#include "ViewPalette.h"

#include <QTest>

using namespace Qt::Literals::StringLiterals;

// Dates in the interface language's own words and order, in the user's time zone; the theme palette.
class tst_DateText : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs after each test function and each data row, a failed one too, so a zone set by one
    // cannot shift the times the next expects.
    void cleanup() { Clock::setTimeZone(std::nullopt); }

    void localeForms_data()
    {
        QTest::addColumn<QString>("lang");
        QTest::addColumn<QString>("expected");
        // U+202F is a narrow no-break space; an ordinary space there would fail the comparison.
        QTest::newRow("ru genitive month") << u"ru"_s << u"12 марта 2025\u202Fг."_s;
        QTest::newRow("en") << u"en"_s << u"March 12, 2025"_s;
        QTest::newRow("de") << u"de"_s << u"12. März 2025"_s;
        QTest::newRow("ja") << u"ja"_s << u"2025年3月12日"_s;
        QTest::newRow("zh") << u"zh"_s << u"2025年3月12日"_s;
    }
    void localeForms()
    {
        QFETCH(QString, lang);
        QFETCH(QString, expected);
        Clock::setTimeZone(QTimeZone("Europe/Moscow"));
        const QDateTime when(QDate(2025, 3, 12), QTime(7, 30), Qt::UTC); // 10:30 in Moscow
        QCOMPARE(DateText::longDate(when, *Langs::fromCode(lang)), expected);
    }

    // Every number is written in the digits of the language's dates, and the clock counts hours as its
    // times do: in Arabic Arabic-Indic digits and 12 hours, in Russian Latin digits and 24 hours.
    void oneDigitSystemAndOneClock()
    {
        // Moscow is three hours ahead of UTC, so 09:00 becomes noon, an hour written as 12 on both
        // clocks.
        Clock::setTimeZone(QTimeZone("Europe/Moscow"));
        const QDateTime seventeenth(QDate(2025, 3, 17), QTime(9, 0), Qt::UTC);
        for (Lang lang : Langs::all()) {
            const QString day = DateText::format(seventeenth, u"d"_s, lang);
            // Looked for inside the text, since a language may add a word or sign to the day
            // number, as Japanese does.
            QVERIFY2(day.contains(Numerals::number(17, lang)), qPrintable(Langs::code(lang) + u' ' + day));
            const QString time = DateText::format(seventeenth, u"jmm"_s, lang);
            // With a 12-hour clock only the hour is looked for; otherwise the full 12:00 has to
            // appear.
            QVERIFY2(time.contains(Numerals::digits(DateText::twelveHour(lang) ? u"12"_s : u"12:00"_s, lang)),
                     qPrintable(Langs::code(lang) + u' ' + time));
        }
        QCOMPARE(Numerals::number(167, Lang::ar), u"١٦٧"_s);
        QCOMPARE(Numerals::number(167, Lang::ru), u"167"_s);
        QCOMPARE(Numerals::digits(u"зал 7-А"_s, Lang::ar), u"зал ٧-А"_s);
        QCOMPARE(L10n::pluralForm(u"%d يوم"_s, 7, Lang::ar), u"٧ يوم"_s);
        QVERIFY(DateText::twelveHour(Lang::ar));
        QVERIFY(DateText::twelveHour(Lang::en));
        QVERIFY(!DateText::twelveHour(Lang::ru));
        QVERIFY(!DateText::twelveHour(Lang::hy));
    }

    void timeZoneDecides()
    {
        // 21:30 UTC is 01:30 of the next day in Yerevan (UTC+4) and 22:30 of the same day in
        // Berlin (UTC+1, before summer time).
        const QDateTime when(QDate(2025, 3, 12), QTime(21, 30), Qt::UTC);
        Clock::setTimeZone(QTimeZone("Asia/Yerevan"));
        QCOMPARE(DateText::time(when, Lang::ru), u"01:30"_s);
        QCOMPARE(DateText::dayMonth(when, Lang::ru), u"13 марта"_s);
        Clock::setTimeZone(QTimeZone("Europe/Berlin"));
        QCOMPARE(DateText::time(when, Lang::de), u"22:30"_s);
        // A null date gives an empty text, not an error or a made-up day.
        QVERIFY(DateText::format(QDateTime(), u"yMMMd"_s, Lang::en).isEmpty());
    }

    void paletteFollowsTheme()
    {
        const QPalette dark = ViewPalette::palette(AppTheme::midnight);
        const QPalette light = ViewPalette::palette(AppTheme::ivory);
        QVERIFY(dark.color(QPalette::Window).lightness() < 60);
        QVERIFY(light.color(QPalette::Window).lightness() > 200);
        QCOMPARE(light.color(QPalette::Highlight), QColor(0xc9, 0x64, 0x42));
        QCOMPARE(ViewPalette::glass(AppTheme::graphite).alphaF(), 0.90f);
        const QLinearGradient g = ViewPalette::background(QRectF(0, 0, 100, 50), AppTheme::graphite);
        QCOMPARE(g.stops().size(), 3);
        QCOMPARE(g.stops().at(0).second, QColor(0x1c, 0x1c, 0x1e));
        QCOMPARE(g.finalStop(), QPointF(100, 50));
    }
};

PELLANOR_TEST_MAIN(tst_DateText, .app = TestMain::App::widgets)
#include "tst_DateText.moc"
