/*
 * Checks the sidebar's desk clock against a wall clock set to 5 March 2025, 09:05:07 in Moscow.
 * The widget tests store a style or set a language, build a SideClock and move it on by hand,
 * either through tick() or by advancing Clock and firing WakeTimer. Settings, language, layout
 * direction and timer mode belong to the whole process, so init() puts them in a known state
 * before each test. Painting is judged in two ways: by single pixels of an off-screen image, and
 * by the regions that PaintSpy gathers from real paint events.
 */
#include "Clock.h"
#include "Settings.h"
#include "TestHome.h"
#include "TestMain.h"

#include "AnalogClock.h"
#include "ClockColors.h"
#include "ClockFaces.h"
#include "ClockMenu.h"
#include "FlipClock.h"
#include "L10n.h"
#include "RetroClock.h"
#include "SegmentDigit.h"
#include "SegmentShape.h"
#include "SettingsWatch.h"
#include "SideClock.h"
#include "ViewPalette.h"
#include "WakeTimer.h"

#include <QApplication>
#include <QImage>
#include <QPaintEvent>
#include <QPainter>

using namespace Qt::Literals::StringLiterals;

namespace {
// Moscow keeps UTC+3 all year, so no time used here falls into a daylight-saving gap or occurs
// twice.
const QTimeZone kZone("Europe/Moscow");

// Takes a wall-clock time in kZone and returns the same instant in UTC: at(9, 5, 7) is 06:05:07
// UTC. It serves both to set the clock and to state the instant a face should show.
QDateTime at(int h, int m, int s)
{
    return QDateTime(QDate(2025, 3, 5), QTime(h, m, s), kZone).toUTC();
}

// The middle of a segment: the average of its corners.
QPointF centre(const QPolygonF &p)
{
    // The polygon must have at least one corner, since the sum is divided by their number.
    QPointF sum;
    for (const QPointF &pt : p)
        sum += pt;
    return sum / p.size();
}

// Collects the regions of the paint events of a widget and the widgets inside it, in the widget's
// coordinates; `except` and what is inside it are left out.
class PaintSpy : public QObject
{
public:
    // The region is held by reference, so it must outlive the spy; declaring it first is enough.
    // Filters go on the widgets that exist at this moment, and a child created later is not
    // watched.
    PaintSpy(QWidget *watched, QRegion &painted, const QWidget *except = nullptr)
        : m_watched(watched), m_painted(painted)
    {
        watched->installEventFilter(this);
        // Widgets around the excepted one are still watched. With the face excepted, the SideClock
        // that holds it counts as something behind the face.
        for (QWidget *part : watched->findChildren<QWidget *>())
            if (!except || (part != except && !except->isAncestorOf(part)))
                part->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *object, QEvent *event) override
    {
        if (event->type() == QEvent::Paint) {
            // The event's region is in the coordinates of the widget being painted. Adding that
            // widget's origin within m_watched brings all regions into one system, which works
            // because each filtered widget is m_watched or a descendant of it.
            const auto *w = static_cast<QWidget *>(object);
            m_painted +=
                static_cast<QPaintEvent *>(event)->region().translated(w->mapTo(m_watched, QPoint()));
        }
        // False lets the event go on to the widget, so watching does not stop it from painting.
        return false;
    }

private:
    QWidget *m_watched;
    QRegion &m_painted;
};
} // namespace

// The desk clock drawn for real: lit and unlit segments of every digit probed in a large render, the face the
// stored style shows, the time it shows from the injectable clock, and its direction in a right-to-left
// interface.
class tst_DeskClock : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The stored settings are cleared before the watch is checked and before a test builds its
    // clock, so a style stored by one test does not decide the face in the next.
    void init()
    {
        TestHome::clear();
        Clock::setTimeZone(kZone);
        Clock::setNow(at(9, 5, 7));
        Langs::setCurrent(Lang::en);
        QApplication::setLayoutDirection(Qt::LeftToRight);
        SettingsWatch::shared().check();
        WakeTimer::setManual(true); // the clock ticks when a test says so
    }

    // Manual mode is a process-wide switch, so it is undone after each test, also after one that
    // failed halfway.
    void cleanup() { WakeTimer::setManual(false); }

    void segmentPixels_data()
    {
        QTest::addColumn<int>("value");
        for (int v = 0; v <= 9; ++v)
            QTest::newRow(qPrintable(QString::number(v))) << v;
    }
    void segmentPixels()
    {
        QFETCH(int, value);
        // Four times the size of the display's digits.
        const QSizeF size(60, 112);
        QImage image(size.toSize(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        {
            // The inner scope ends the painter before the image is read.
            QPainter p(&image);
            SegmentDigit::paint(p, QRectF(QPointF(), size), value, QColor(0xff, 0xa2, 0x32));
        }
        const QList<QPolygonF> segments = SegmentShape::segments(size);
        for (int s = 0; s < 7; ++s) {
            // The middle of a segment is the point farthest from its edges, so antialiasing does
            // not blur the probe. Red is compared as well as alpha, since an opaque pixel alone
            // would not prove the digit's colour was used.
            const QColor pixel = image.pixelColor(centre(segments[s]).toPoint());
            if (SegmentShape::isLit(value, SegmentShape::Segment(s))) {
                QCOMPARE(pixel.alpha(), 255);
                QCOMPARE(pixel.red(), 0xff);
            } else {
                // The unlit shape is a faint 7 %.
                QVERIFY2(pixel.alpha() > 0 && pixel.alpha() < 40, qPrintable(QString::number(pixel.alpha())));
            }
        }
        // Outside every segment (the digit's middle) nothing but glow.
        QVERIFY(image.pixelColor(QPoint(34, 30)).alpha() < 40);
    }

    void faceFollowsTheSetting_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("face");
        // A null string means the key is not written at all, which differs from storing an unknown
        // value. Both end at the retro face, while "off" gives no face and is expected as an empty
        // name.
        QTest::newRow("absent") << QString() << u"retroClock"_s;
        QTest::newRow("retro") << u"retro"_s << u"retroClock"_s;
        QTest::newRow("flip") << u"flip"_s << u"flipClock"_s;
        QTest::newRow("analog") << u"analog"_s << u"analogClock"_s;
        QTest::newRow("nixie") << u"nixie"_s << u"retroClock"_s;
        QTest::newRow("minimal") << u"minimal"_s << u"retroClock"_s;
        QTest::newRow("garbage") << u"{}"_s << u"retroClock"_s;
        QTest::newRow("off") << u"off"_s << QString();
    }
    void faceFollowsTheSetting()
    {
        QFETCH(QString, stored);
        QFETCH(QString, face);
        if (!stored.isNull())
            Settings::group().setValue(u"clock"_s, stored);
        SideClock clock;
        clock.show();
        QCOMPARE(clock.faceWidget() ? clock.faceWidget()->objectName() : QString(), face);
        QCOMPARE(clock.toolTip(), L(u"clock"_s));
        // A change from elsewhere (another process) shows at the next tick.
        Settings other(Settings::group().filePath());
        // A second Settings object on the same file stands in for the other process. In the "off"
        // row the tick has to create a face where there was none.
        other.setValue(u"clock"_s, u"analog"_s);
        clock.tick();
        QCOMPARE(clock.faceWidget()->objectName(), u"analogClock"_s);
    }

    void menuTicksOnlyAnOfferedStyle_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("ticked");
        QTest::newRow("absent") << QString() << u"retro"_s;
        QTest::newRow("flip") << u"flip"_s << u"flip"_s;
        QTest::newRow("off") << u"off"_s << u"off"_s;
        QTest::newRow("nixie") << u"nixie"_s << QString();
        QTest::newRow("unknown") << u"x"_s << QString();
    }
    void menuTicksOnlyAnOfferedStyle()
    {
        QFETCH(QString, stored);
        QFETCH(QString, ticked);
        if (!stored.isNull())
            Settings::group().setValue(u"clock"_s, stored);
        ClockMenu menu;
        // The data of every ticked item is joined, so two ticks at once would give something like
        // "retroflip" and fail. No tick leaves the string empty, as expected for a stored style
        // the menu does not offer.
        QString got;
        int items = 0;
        for (QAction *a : menu.actions()) {
            if (a->isSeparator())
                continue;
            ++items;
            if (a->isChecked())
                got += a->data().toString();
        }
        QCOMPARE(items, 4);
        QCOMPARE(got, ticked);
    }

    void retroShowsTheClockTime()
    {
        SideClock clock;
        clock.show();
        // The pointer is read again after later ticks, so the test also relies on the face widget
        // being kept while the style stays the same.
        auto *retro = qobject_cast<RetroClock *>(clock.faceWidget());
        QVERIFY(retro);
        QCOMPARE(retro->time().h, 9);
        QCOMPARE(retro->time().m, 5);
        // English uses the 12-hour form, where pm holds false for the morning. In the 24-hour form
        // used for Russian below, pm holds no value, which is different from false.
        QCOMPARE(retro->time().pm, std::optional<bool>(false));
        Clock::setNow(at(21, 40, 0));
        Langs::setCurrent(Lang::ru);
        clock.tick();
        QCOMPARE(retro->time().h, 21);
        QCOMPARE(retro->time().m, 40);
        QVERIFY(!retro->time().pm);
        // The 12-hour face is wider by its AM/PM marker.
        const int wide24 = retro->sizeHint().width();
        Langs::setCurrent(Lang::en);
        clock.tick();
        QVERIFY(retro->sizeHint().width() > wide24);
    }

    void retroColonBlinks()
    {
        // Probed in a render: the colon's upper dot at even and odd seconds.
        RetroClock retro;
        retro.resize(retro.sizeHint());
        // Returns the whole colour at the dot, not just its alpha. Only the second varies between
        // calls, so any difference comes from the colon.
        const auto colonAlpha = [&](int second) {
            ClockTime t = ClockTime::from(at(9, 5, second), Lang::ru, kZone);
            retro.setTime(t);
            QImage image(retro.size(), QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::transparent);
            retro.render(&image);
            // Grille 8 + 12 + 7, screen padding 8, two digits with their gaps, then 1 pt before the dot.
            const qreal x = 8 + 12 + 7 + 8 + 2 * (15 + 3) + 1 + 2;
            // The sums give x = 74 and y = 24, in pixels of an image as large as the widget. A
            // change to the face's padding, digit width or gaps has to be carried over here.
            const qreal y = 8 + 8 + 14 - 6;
            const QColor c = image.pixelColor(QPointF(x, y).toPoint());
            return c;
        };
        const QColor even = colonAlpha(8);
        const QColor odd = colonAlpha(7);
        const QColor digit = ViewPalette::color(ClockColors::current().digit);
        // An even second shows the dot in the digit colour, within 8 levels for red and green. At
        // an odd second green must be more than 40 levels lower.
        QVERIFY2(qAbs(even.red() - digit.red()) < 8 && qAbs(even.green() - digit.green()) < 8,
                 qPrintable(even.name()));
        QVERIFY2(odd.green() < even.green() - 40, qPrintable(odd.name()));
    }

    void flipAndAnalogFaces()
    {
        Settings::group().setValue(u"clock"_s, u"flip"_s);
        SideClock clock;
        clock.show();
        auto *flip = qobject_cast<FlipClock *>(clock.faceWidget());
        QVERIFY(flip);
        QCOMPARE(flip->time(), ClockTime::from(at(9, 5, 7), Lang::en, kZone));
        QCOMPARE(flip->sizeHint().width(), 105);

        Settings::group().setValue(u"clock"_s, u"analog"_s);
        clock.tick();
        auto *analog = qobject_cast<AnalogClock *>(clock.faceWidget());
        QVERIFY(analog);
        QCOMPARE(analog->date(), at(9, 5, 7));
        QCOMPARE(analog->sizeHint().width(), 76);
    }

    void tickRepaintsOnlyWhatChanged_data()
    {
        QTest::addColumn<QString>("style");
        QTest::addColumn<int>("seconds");
        QTest::addColumn<int>("widest");
        QTest::addColumn<bool>("alone"); // nothing behind the face is drawn again
        QTest::newRow("retro: the colon") << u"retro"_s << 1 << 8 << true;
        // From 09:05:07, 54 seconds lead to 09:06:01. Both seconds are odd, so the colon keeps its
        // state and only the last minute digit changes; 55 seconds would change the colon too and
        // widen the region past 23.
        QTest::newRow("retro: a minute digit") << u"retro"_s << 54 << 15 + 6 + 2 << true;
        // A full minute turns 05 into 06 and leaves the hour card alone, so the region must fit
        // one card.
        QTest::newRow("flip: the minutes card") << u"flip"_s << 60 << 50 + 2 << false;
        QTest::newRow("analog: inside the ring") << u"analog"_s << 1 << 76 - 2 << false;
    }
    void tickRepaintsOnlyWhatChanged()
    {
        QFETCH(QString, style);
        QFETCH(int, seconds);
        QFETCH(int, widest);
        QFETCH(bool, alone);
        Settings::group().setValue(u"clock"_s, style);
        QWidget window;
        auto *clock = new SideClock(&window);
        QWidget *face = clock->faceWidget();
        QRegion painted, behind;
        PaintSpy spy(face, painted);
        // Watches the window and the SideClock but not the face, to tell whether a repaint of the
        // face also draws what lies under it.
        PaintSpy behindSpy(&window, behind, face);
        window.show();
        QTRY_VERIFY(!painted.isEmpty()); // the whole face, once
        QCoreApplication::processEvents();
        // The first showing paints everything, so both regions are emptied before the tick that is
        // measured.
        painted = QRegion();
        behind = QRegion();
        QCOMPARE(WakeTimer::pending(), 1);
        Clock::advance(seconds);
        // Advancing the clock fires nothing by itself in manual mode. One timer is due, and it
        // must arm exactly one successor, or the clock would stop or tick twice.
        QCOMPARE(WakeTimer::fireAll(), 1); // the tick on the clock's next second
        QCOMPARE(WakeTimer::pending(), 1); // and the one after
        QTRY_VERIFY(!painted.isEmpty());
        QVERIFY2(painted.boundingRect().width() <= widest,
                 qPrintable(QString::number(painted.boundingRect().width())));
        QVERIFY(painted.boundingRect().width() < face->width());
        // Painted in the same pass as the face.
        if (alone)
            QVERIFY2(behind.isEmpty(), qPrintable(QString::number(behind.boundingRect().width())));
    }

    void nextTick_data()
    {
        QTest::addColumn<qint64>("now");
        QTest::addColumn<bool>("seconds");
        QTest::addColumn<int>("wait");
        // The wait runs 1 ms past the boundary: 1000 - 250 + 1 = 751. Exactly on a boundary it is
        // a full period plus 1, never 0. The first instant is 20 seconds into its minute, which
        // leaves 40 seconds for the minute case.
        QTest::newRow("mid-second") << qint64(1'700'000'000'250) << true << 751;
        QTest::newRow("on the second") << qint64(1'700'000'000'000) << true << 1001;
        QTest::newRow("minute, mid-minute") << qint64(1'700'000'000'250) << false << 40 * 1000 - 250 + 1;
        QTest::newRow("minute, on it") << qint64(1'699'999'980'000) << false << 60 * 1000 + 1;
    }
    void nextTick()
    {
        QFETCH(qint64, now);
        QFETCH(bool, seconds);
        QFETCH(int, wait);
        QCOMPARE(ClockFaces::msecsToNextTick(now, seconds), wait);
    }

    void leftToRightInArabic()
    {
        Langs::setCurrent(Lang::ar);
        QApplication::setLayoutDirection(Qt::RightToLeft);
        QWidget host;
        auto *clock = new SideClock(&host);
        // Proves that the host did turn right-to-left, so the clock's own direction is not just
        // inherited from the application.
        QCOMPARE(host.layoutDirection(), Qt::RightToLeft);
        QCOMPARE(clock->layoutDirection(), Qt::LeftToRight);
        QCOMPARE(clock->faceWidget()->layoutDirection(), Qt::LeftToRight);
        QApplication::setLayoutDirection(Qt::LeftToRight);
    }
};

PELLANOR_TEST_MAIN(tst_DeskClock, .app = TestMain::App::widgets, .home = true, .dpi96 = true)
#include "tst_DeskClock.moc"
