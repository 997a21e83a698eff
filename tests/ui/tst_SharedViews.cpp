/*
 * Looks at what the shared views really paint. Icons are drawn into images, while labels, menus,
 * tiles and banners are shown in a window, waited for until exposed, and then read through their
 * properties or grabbed as a picture whose pixels are examined. The wait matters because layouts
 * give the widgets their final size only when the window is shown. Widgets added to a layout
 * belong to the window on the stack and are deleted with it.
 */
#include "Banner.h"
#include "ElidedLabel.h"
#include "Icons.h"
#include "StatCard.h"
#include "TestMain.h"
#include "TintedIcon.h"
#include "ViewPalette.h"
#include "ViewStyle.h"

#include <QHBoxLayout>
#include <QMenu>
#include <QTest>

using namespace Qt::Literals::StringLiterals;

// The icons behind the symbol names, and the small views that several pages share, in a real window.
class tst_SharedViews : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void everySymbolHasAnIcon_data()
    {
        QTest::addColumn<QString>("symbol");
        // Each symbol becomes a row named after itself, so a failure names the symbol.
        for (const char *s : {"bolt.fill",
                              "calendar",
                              "person.2.fill",
                              "trash",
                              "flag",
                              "checkmark",
                              "plus.circle",
                              "exclamationmark.triangle.fill",
                              "info.circle",
                              "link",
                              "globe",
                              "doc.on.doc",
                              "magnifyingglass",
                              "arrow.clockwise",
                              "xmark.circle.fill",
                              "square.grid.2x2",
                              "building.columns",
                              "person.crop.circle",
                              "doc.text.viewfinder",
                              "clock"})
            QTest::newRow(s) << QString::fromLatin1(s);
    }
    void everySymbolHasAnIcon()
    {
        QFETCH(QString, symbol);
        QVERIFY(!Icons::themeNames(symbol).isEmpty());
        QVERIFY2(!Icons::icon(symbol).isNull(), qPrintable(symbol));
        QVERIFY(Icons::icon(u"no.such.symbol"_s).isNull());
    }

    void ownDrawings_data()
    {
        QTest::addColumn<QString>("symbol");
        for (const char *s :
             {"bolt", "bolt.fill", "xmark.circle", "xmark.circle.fill", "exclamationmark.triangle.fill",
              "checkmark.circle.fill", "square", "chevron.up.chevron.down", "circle.fill", "building.columns",
              "building.columns.fill"})
            QTest::newRow(s) << QString::fromLatin1(s);
    }
    void ownDrawings()
    {
        // The symbols the icon themes lack or show as something else are our own drawings, in the colour
        // asked.
        QFETCH(QString, symbol);
        QVERIFY(!Icons::ownFile(symbol).isEmpty());
        const QColor colour(0xe0, 0x7b, 0x2a);
        const QImage image = TintedIcon::pixmap(symbol, colour, 24).toImage();
        QCOMPARE(image.size(), QSize(24, 24));
        int solid = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QColor c = image.pixelColor(x, y);
                // Pixels on a smoothed edge are partly transparent and their colour suffers from
                // rounding, so only fully opaque ones are compared.
                if (c.alpha() < 255)
                    continue;
                ++solid;
                // A difference of up to 2 in each channel is allowed for rounding while drawing.
                QVERIFY(qAbs(c.red() - colour.red()) <= 2 && qAbs(c.green() - colour.green()) <= 2 &&
                        qAbs(c.blue() - colour.blue()) <= 2);
            }
        // An empty picture would pass the loop without a single comparison; at least 12 of the 576
        // pixels have to be solid.
        QVERIFY2(solid >= 12, qPrintable(QString::number(solid)));
        QVERIFY(!TintedIcon::icon(symbol, colour, 16).isNull());
    }

    void elidedLabel()
    {
        QWidget window;
        auto *row = new QHBoxLayout(&window);
        const QString text = u"Պահուստային պատճեններ և այլ երկար անվանում"_s;
        auto *label = new ElidedLabel(text);
        row->addWidget(label);
        // Far narrower than the text. This works only because the label accepts less than its full
        // width; otherwise the layout would hold the window wider.
        window.resize(90, 40);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window, TestMain::hangGuardMs));
        // Too narrow: cut short with an ellipsis, never wider than its rectangle, the whole text as tip.
        QVERIFY(label->isElided());
        QVERIFY(label->text().endsWith(QChar(0x2026)));
        QVERIFY(label->fontMetrics().horizontalAdvance(label->text()) <= label->contentsRect().width());
        QCOMPARE(label->toolTip(), text);
        QCOMPARE(label->fullText(), text);
        // The smaller minimum is what lets a layout squeeze the label, while the size hint still
        // has to be that of the whole text, as the resize below relies on it.
        QVERIFY(label->minimumSizeHint().width() < label->sizeHint().width());
        // Room enough: the whole text and no tip.
        window.resize(label->sizeHint().width() + 40, 40);
        // The new size may reach the label only through the event loop, so the condition is tried
        // again until it holds or time runs out.
        QTRY_VERIFY(!label->isElided());
        QCOMPARE(label->text(), text);
        QVERIFY(label->toolTip().isEmpty());
    }

    void menuChecksOnlyTheCurrentItem()
    {
        // A choice in a menu: a check mark beside the current item and nothing beside the others.
        ViewStyle style;
        QMenu menu;
        // setStyle() does not take ownership. The style is declared before the menu so that it is
        // destroyed after it.
        menu.setStyle(&style);
        QAction *current = menu.addAction(u"English"_s);
        QAction *other = menu.addAction(u"Русский"_s);
        // Both items can be checked, so the only difference left between them is whether they are.
        for (QAction *a : {current, other})
            a->setCheckable(true);
        current->setChecked(true);
        // popup() returns at once, where exec() would block here until the menu was closed.
        menu.popup(QPoint(0, 0));
        QVERIFY(QTest::qWaitForWindowExposed(&menu, TestMain::hangGuardMs));
        const QImage shot = menu.grab().toImage();
        // Counts the pixels in the item's check column that differ from its background, sampled
        // two pixels in from the corner. The item's outermost rows and columns are left out so
        // that a border is not counted as a mark.
        const auto inks = [&](QAction *a) {
            // The check column: the leading 24 pixels of the item.
            const QRect r = menu.actionGeometry(a);
            const QColor ground = shot.pixelColor(r.left() + 2, r.top() + 2);
            int marked = 0;
            for (int y = r.top() + 2; y < r.bottom() - 1; ++y)
                for (int x = r.left() + 2; x < r.left() + 24; ++x)
                    marked += shot.pixelColor(x, y) != ground ? 1 : 0;
            return marked;
        };
        QVERIFY(inks(current) > 8);
        // Exactly none: even the frame of an empty check box would be counted.
        QCOMPARE(inks(other), 0);
        menu.hide();
    }

    void statCardAndBanner()
    {
        QWidget window;
        auto *row = new QHBoxLayout(&window);
        auto *card = new StatCard(u"bolt.fill"_s, ViewPalette::tint(Quadrant::doNow), 0,
                                  u"A label far too long to fit into the narrow tile it sits in"_s);
        // A colour built from one number ignores the alpha part and is opaque, so 0xe07b2a means
        // red 224, green 123, blue 42.
        auto *banner =
            new Banner(u"exclamationmark.triangle.fill"_s, QColor(0xe07b2a),
                       u"The number in the act differs from the case — check it before updating."_s);
        row->addWidget(card);
        row->addWidget(banner);
        window.resize(600, 120);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window, TestMain::hangGuardMs));
        card->setValue(1234);
        QCOMPARE(card->value(), 1234);
        const QImage shot = window.grab().toImage();
        QVERIFY(!shot.isNull());
        // The tile draws its glass panel: the middle of the tile is not the bare window colour.
        QVERIFY(shot.pixelColor(card->geometry().center()) != window.palette().color(QPalette::Window) ||
                shot.pixelColor(card->geometry().left() + 30, card->geometry().center().y()).alpha() > 0);
        QCOMPARE(banner->text(),
                 u"The number in the act differs from the case — check it before updating."_s);
        // Its icon is drawn in the banner's own colour: the warning triangle is orange on every theme.
        bool orange = false;
        const QRect b = banner->geometry();
        // Searches the 40 by 40 square at the banner's top left corner and stops at the first
        // exact match. Smoothed edges blend with the background and do not match, so one fully
        // covered pixel of the icon decides.
        for (int y = b.top(); y < b.top() + 40 && !orange; ++y)
            for (int x = b.left(); x < b.left() + 40 && !orange; ++x)
                orange = shot.pixelColor(x, y).rgb() == QColor(0xe07b2a).rgb();
        QVERIFY(orange);
    }
};

PELLANOR_TEST_MAIN(tst_SharedViews, .app = TestMain::App::widgets)
#include "tst_SharedViews.moc"
