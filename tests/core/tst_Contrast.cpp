#include "Contrast.h"
#include "TestMain.h"
#include "ThemeColors.h"

#include <QTest>

using namespace Qt::Literals::StringLiterals;

// Text and symbols drawn on an accent or a tint, in every theme: the ink the views choose reads at 4.5:1 at
// least. The table of ratios is printed for the record.
class tst_Contrast : public QObject
{
    Q_OBJECT

    struct Pair
    {
        QString what;
        uint32_t ink;
        uint32_t ground;
    };

    // What the views draw: the same composites, the same helpers.
    static QList<Pair> pairs(const ThemeColors &t)
    {
        QList<Pair> out;
        // Filled buttons, the selected sidebar row, the row's plus button, the selection in menus and fields.
        out.append({u"ink on accent"_s, Contrast::inkOn(t.accent), t.accent});
        // The section tab's selected title and other accent texts on the panel.
        out.append({u"accent text on glass"_s, Contrast::readable(t.accent, t.glass, t.primaryInk), t.glass});
        for (Quadrant q : Quadrants::all()) {
            const QString name = u"q"_s + QString::number(Quadrants::number(q));
            // The quadrant's number disc and the widget's badges.
            out.append({u"ink on tint "_s + name, Contrast::inkOn(t.tint(q)), t.tint(q)});
            // A task's tag: its colour on a wash of itself, on the quadrant card's wash over the glass.
            const uint32_t card = Contrast::over(t.tint(q), 0.1, t.glass);
            const uint32_t wash = Contrast::over(t.tint(q), 0.14, card);
            out.append(
                {u"tag text on wash "_s + name, Contrast::readable(t.tint(q), wash, t.primaryInk), wash});
        }
        return out;
    }

private Q_SLOTS:
    void ratios_data()
    {
        QTest::addColumn<uint32_t>("a");
        QTest::addColumn<uint32_t>("b");
        QTest::addColumn<double>("expected");
        QTest::newRow("white on black") << Contrast::white << Contrast::black << 21.0;
        QTest::newRow("same") << uint32_t(0x5b9bff) << uint32_t(0x5b9bff) << 1.0;
        QTest::newRow("grey 777 on white") << uint32_t(0x777777) << Contrast::white << 4.48;
        QTest::newRow("white on graphite accent") << Contrast::white << uint32_t(0xe39b4d) << 2.32;
    }
    void ratios()
    {
        QFETCH(uint32_t, a);
        QFETCH(uint32_t, b);
        QFETCH(double, expected);
        QVERIFY2(qAbs(Contrast::ratio(a, b) - expected) < 0.01,
                 qPrintable(QString::number(Contrast::ratio(a, b))));
        QCOMPARE(Contrast::ratio(a, b), Contrast::ratio(b, a));
    }

    void composite()
    {
        QCOMPARE(Contrast::over(0xff0000, 1.0, 0x0000ff), uint32_t(0xff0000));
        QCOMPARE(Contrast::over(0xff0000, 0.0, 0x0000ff), uint32_t(0x0000ff));
        QCOMPARE(Contrast::over(0xffffff, 0.5, 0x000000), uint32_t(0x808080));
    }

    void readableKeepsWhatReads()
    {
        // Dark ink on ivory glass reads already: untouched.
        QCOMPARE(Contrast::readable(0x1f1e1c, 0xfaf9f5, 0x000000), uint32_t(0x1f1e1c));
        // White reads on a dark blue, not on the graphite accent.
        QCOMPARE(Contrast::inkOn(0x1c2233), Contrast::white);
        QVERIFY(Contrast::inkOn(0xe39b4d) != Contrast::white);
    }

    void themes_data()
    {
        QTest::addColumn<AppTheme>("theme");
        for (AppTheme theme : AppThemes::all())
            QTest::newRow(qPrintable(AppThemes::raw(theme))) << theme;
    }
    void themes()
    {
        QFETCH(AppTheme, theme);
        const ThemeColors &t = ThemeColors::of(theme);
        QStringList failures;
        for (const Pair &p : pairs(t)) {
            const double r = Contrast::ratio(p.ink, p.ground);
            qInfo("%-9s %-22s #%06x on #%06x  %5.2f:1", qPrintable(AppThemes::raw(theme)), qPrintable(p.what),
                  p.ink, p.ground, r);
            if (r < Contrast::normalText)
                failures.append(p.what);
        }
        QVERIFY2(failures.isEmpty(), qPrintable(failures.join(u", "_s)));
        // The light themes' primary ink reads on the ivory-like glass; the dark themes' on their dark glass.
        QVERIFY(Contrast::ratio(t.primaryInk, t.glass) >= Contrast::normalText);
    }
};

PELLANOR_TEST_MAIN(tst_Contrast, .app = TestMain::App::none)
#include "tst_Contrast.moc"
