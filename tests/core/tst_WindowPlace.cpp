/*
 * Checks the arithmetic that places windows, on plain rectangles and bytes, without opening a
 * window. The free area of the screen is passed in, so small, shifted and unknown screens are just
 * rows of data. One group fits an existing frame into the area, one places a new window, and one
 * works out the width of the decorations from the two rectangles in a saved geometry.
 */
#include "TestMain.h"
#include "WindowPlace.h"

#include <QDataStream>
#include <QTest>

using namespace Qt::Literals::StringLiterals;

namespace {

// What QWidget::saveGeometry writes for a window of this frame and inner geometry.
QByteArray savedPlace(const QRect &frame, const QRect &inner)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    // The version is fixed as saveGeometry() fixes it, so the bytes do not follow the stream
    // default of the Qt in use.
    out.setVersion(QDataStream::Qt_4_0);
    // The casts set the width of each field; width and order must both match what the reader takes
    // out.
    out << quint32(0x1D9D0CB) << quint16(3) << quint16(0) << frame << inner << qint32(0) << quint8(0)
        << quint8(0) << qint32(1600) << inner;
    return bytes;
}

} // namespace

// Window places on a screen's free area: a place too large is shrunk, then moved inside; new windows open
// inside, a step from the window they come from.
class tst_WindowPlace : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void fitted_data()
    {
        QTest::addColumn<QRect>("frame");
        QTest::addColumn<QRect>("available");
        QTest::addColumn<QRect>("fitted");
        const QRect small(0, 0, 1024, 700);
        QTest::newRow("saved on a big screen") << QRect(40, 60, 1440, 900) << small << small;
        QTest::newRow("inside stays") << QRect(30, 50, 800, 500) << small << QRect(30, 50, 800, 500);
        // The size fits, so only the position changes: 1024 - 400 = 624 and 700 - 300 = 400.
        QTest::newRow("past the right and bottom")
            << QRect(900, 600, 400, 300) << small << QRect(624, 400, 400, 300);
        QTest::newRow("above and before") << QRect(-50, -20, 300, 200) << small << QRect(0, 0, 300, 200);
        // Each direction is handled alone: the height shrinks from 900 to 700 and takes y to 0,
        // while x and the width stay.
        QTest::newRow("taller only") << QRect(100, 10, 600, 900) << small << QRect(100, 0, 600, 700);
        // The area starts at y = 28, so the frame goes there and not to 0.
        QTest::newRow("a panel at the top")
            << QRect(40, 60, 1440, 900) << QRect(0, 28, 1024, 672) << QRect(0, 28, 1024, 672);
        // Positions count from the area's own corner: x goes back from 1100 to 1024, not to 0.
        QTest::newRow("the second screen")
            << QRect(1100, 50, 1440, 900) << QRect(1024, 0, 1280, 800) << QRect(1024, 0, 1280, 800);
        // An empty area means unknown, and the frame is returned as it was instead of shrinking to
        // nothing.
        QTest::newRow("no area known") << QRect(40, 60, 1440, 900) << QRect() << QRect(40, 60, 1440, 900);
    }
    void fitted()
    {
        QFETCH(QRect, frame);
        QFETCH(QRect, available);
        QFETCH(QRect, fitted);
        QCOMPARE(WindowPlace::fitted(frame, available), fitted);
    }

    void opened_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<std::optional<QRect>>("from");
        QTest::addColumn<bool>("rtl");
        QTest::addColumn<QRect>("frame");
        const int step = WindowPlace::cascadeStep;
        // Centred: (1024 - 984) / 2 = 20 and (700 - 640) / 2 = 30.
        QTest::newRow("first, in the middle")
            << QSize(984, 640) << std::optional<QRect>() << false << QRect(20, 30, 984, 640);
        QTest::newRow("first, larger than the screen")
            << QSize(1440, 900) << std::optional<QRect>() << false << QRect(0, 0, 1024, 700);
        QTest::newRow("a step from the window it came from")
            << QSize(600, 400) << std::optional<QRect>(QRect(100, 100, 600, 400)) << false
            << QRect(100 + step, 100 + step, 600, 400);
        QTest::newRow("right to left, the step goes left")
            << QSize(600, 400) << std::optional<QRect>(QRect(300, 100, 600, 400)) << true
            << QRect(300 - step, 100 + step, 600, 400);
        // The old window leaves 20 pixels free on the right and 30 below. The step does not fit,
        // so the new one starts over in the corner instead of being pushed back over the old.
        QTest::newRow("no room for the step: the top corner")
            << QSize(984, 640) << std::optional<QRect>(QRect(20, 30, 984, 640)) << false
            << QRect(0, 0, 984, 640);
        // The mirrored corner: x = 1024 - 984 = 40.
        QTest::newRow("no room, right to left: the top right corner")
            << QSize(984, 640) << std::optional<QRect>(QRect(20, 30, 984, 640)) << true
            << QRect(40, 0, 984, 640);
    }
    void opened()
    {
        QFETCH(QSize, size);
        QFETCH(std::optional<QRect>, from);
        QFETCH(bool, rtl);
        QFETCH(QRect, frame);
        const QRect available(0, 0, 1024, 700);
        const QRect r = WindowPlace::opened(size, available, from, rtl);
        QCOMPARE(r, frame);
        // Holds for every row, whatever frame it expects: a new window never reaches outside the
        // free area.
        QVERIFY(available.contains(r));
    }

    void savedMargins_data()
    {
        QTest::addColumn<QByteArray>("saved");
        QTest::addColumn<std::optional<QMargins>>("margins");
        // Left 41 - 40 = 1, top 86 - 60 = 26, right 1480 - 1479 = 1, bottom 960 - 959 = 1.
        QTest::newRow("title bar and borders")
            << savedPlace(QRect(40, 60, 1440, 900), QRect(41, 86, 1438, 873))
            << std::optional<QMargins>(QMargins(1, 26, 1, 1));
        // Zero margins are a valid answer and differ from no answer, which the rows below expect.
        QTest::newRow("no decorations") << savedPlace(QRect(0, 0, 800, 600), QRect(0, 0, 800, 600))
                                        << std::optional<QMargins>(QMargins());
        // The left margin would be 0 - 50 = -50; a frame cannot be smaller than its content, so
        // there is no answer.
        QTest::newRow("frame inside the window")
            << savedPlace(QRect(50, 50, 100, 100), QRect(0, 0, 800, 600)) << std::optional<QMargins>();
        QTest::newRow("not a saved place") << QByteArray("geometry") << std::optional<QMargins>();
        QTest::newRow("empty") << QByteArray() << std::optional<QMargins>();
    }
    void savedMargins()
    {
        QFETCH(QByteArray, saved);
        QFETCH(std::optional<QMargins>, margins);
        QCOMPARE(WindowPlace::savedMargins(saved), margins);
    }
};

PELLANOR_TEST_MAIN(tst_WindowPlace, .app = TestMain::App::none)
#include "tst_WindowPlace.moc"
