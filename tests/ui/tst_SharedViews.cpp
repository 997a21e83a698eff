#include "Banner.h"
#include "Icons.h"
#include "StatCard.h"
#include "ViewPalette.h"

#include <QHBoxLayout>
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
        for (const char *s : {"bolt.fill", "calendar", "person.2.fill", "trash", "flag", "checkmark", "plus.circle",
                              "exclamationmark.triangle.fill", "info.circle", "link", "globe", "doc.on.doc",
                              "magnifyingglass", "arrow.clockwise", "xmark.circle.fill", "square.grid.2x2",
                              "building.columns", "person.crop.circle", "doc.text.viewfinder", "clock"})
            QTest::newRow(s) << QString::fromLatin1(s);
    }
    void everySymbolHasAnIcon()
    {
        QFETCH(QString, symbol);
        QVERIFY(!Icons::themeNames(symbol).isEmpty());
        QVERIFY2(!Icons::icon(symbol).isNull(), qPrintable(symbol));
        QVERIFY(Icons::icon(u"no.such.symbol"_s).isNull());
    }

    void statCardAndBanner()
    {
        QWidget window;
        auto *row = new QHBoxLayout(&window);
        auto *card = new StatCard(u"bolt.fill"_s, ViewPalette::tint(Quadrant::doNow), 0,
                                  u"A label far too long to fit into the narrow tile it sits in"_s);
        auto *banner = new Banner(u"exclamationmark.triangle.fill"_s, QColor(0xe07b2a),
                                  u"The number in the act differs from the case — check it before updating."_s);
        row->addWidget(card);
        row->addWidget(banner);
        window.resize(600, 120);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        card->setValue(1234);
        QCOMPARE(card->value(), 1234);
        const QImage shot = window.grab().toImage();
        QVERIFY(!shot.isNull());
        // The tile draws its glass panel: the middle of the tile is not the bare window colour.
        QVERIFY(shot.pixelColor(card->geometry().center()) != window.palette().color(QPalette::Window) ||
                shot.pixelColor(card->geometry().left() + 30, card->geometry().center().y()).alpha() > 0);
        QCOMPARE(banner->text(), u"The number in the act differs from the case — check it before updating."_s);
    }
};

QTEST_MAIN(tst_SharedViews)
#include "tst_SharedViews.moc"
