// The desk clock's tick in a window whose background is painted as the main window's is, for each face: the
// process CPU of one tick (the clock a second on, a minute for the flip cards) with the repaint it asks for,
// how many times threads wake for it and how many pixels it repaints. A tick should cost the changed part's
// own repaint and wake nothing.
#include "BenchHome.h"
#include "Clock.h"
#include "ClockStyle.h"
#include "Settings.h"
#include "SideClock.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLinearGradient>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

// A background under the clock like the main window's: a gradient and a translucent panel.
class Backdrop : public QWidget
{
protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QLinearGradient g(0, 0, 0, height());
        g.setColorAt(0, QColor(0xee, 0xf2, 0xf8));
        g.setColorAt(1, QColor(0xc8, 0xd4, 0xe8));
        p.fillRect(rect(), g);
        QPainterPath panel;
        panel.addRoundedRect(QRectF(8, 8, 300, height() - 16), 24, 24);
        p.fillPath(panel, QColor(255, 255, 255, 200));
    }
};

// Voluntary context switches of every thread of the process: each is a thread that slept and was woken.
long wakeups()
{
    long total = 0;
    const QStringList tasks =
        QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &t : tasks) {
        QFile f(QStringLiteral("/proc/self/task/%1/status").arg(t));
        if (!f.open(QIODevice::ReadOnly))
            continue;
        for (const QByteArray &line : f.readAll().split('\n'))
            if (line.startsWith("voluntary_ctxt_switches:"))
                total += line.mid(24).trimmed().toLong();
    }
    return total;
}

// Counts the paint events of what it watches and the pixels they cover.
class PaintCount : public QObject
{
public:
    int paints = 0;
    qint64 pixels = 0;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint) {
            ++paints;
            for (const QRect &r : static_cast<QPaintEvent *>(event)->region())
                pixels += qint64(r.width()) * r.height();
        }
        return QObject::eventFilter(watched, event);
    }
};

// The clock on its backdrop, shown, with the face the setting names.
struct Desk
{
    Desk()
    {
        window.resize(1200, 800);
        clock = new SideClock(&window);
        clock->move(40, 40);
        clock->adjustSize();
        window.show();
        QCoreApplication::processEvents();
    }
    Backdrop window;
    SideClock *clock = nullptr;
};

void BM_ClockTick(benchmark::State &state)
{
    const auto face = static_cast<ClockStyle>(state.range(0));
    ClockStyles::store(face);
    Clock::setTimeZone(QTimeZone("Europe/Moscow"));
    Clock::setNow(QDateTime(QDate(2025, 3, 5), QTime(9, 5, 0), Clock::timeZone()));
    const qint64 step = face == ClockStyle::flip ? 60 : 1;

    Desk desk;
    SideClock *clock = desk.clock;
    PaintCount count, behind;
    clock->faceWidget()->installEventFilter(&count);
    for (QWidget *part : clock->faceWidget()->findChildren<QWidget *>())
        part->installEventFilter(&count);
    desk.window.installEventFilter(&behind);
    const long before = wakeups();
    for (auto _ : state) {
        Clock::advance(step);
        clock->tick();
        // The repaint the tick asked for, at once rather than on the event loop's next turn.
        QCoreApplication::sendPostedEvents();
    }
    state.counters["wakeupsPerTick"] = double(wakeups() - before) / double(state.iterations());
    state.counters["paintsPerTick"] = double(count.paints) / double(state.iterations());
    state.counters["pixelsPerTick"] = double(count.pixels) / double(state.iterations());
    // The window behind the face drawn again for it: none where the changed part is opaque.
    state.counters["behindPixelsPerTick"] = double(behind.pixels) / double(state.iterations());
    Clock::setNow(std::nullopt);
}

// The whole face painted again, as on showing or a change of theme: its unchanging parts come from a cache.
void BM_FaceRepaint(benchmark::State &state)
{
    ClockStyles::store(static_cast<ClockStyle>(state.range(0)));
    Desk desk;
    const long before = wakeups();
    for (auto _ : state)
        desk.clock->faceWidget()->repaint();
    state.counters["wakeupsPerRepaint"] = double(wakeups() - before) / double(state.iterations());
}

} // namespace

BENCHMARK(BM_FaceRepaint)
    ->ArgName("face")
    ->Arg(int(ClockStyle::retro))
    ->Arg(int(ClockStyle::flip))
    ->Arg(int(ClockStyle::analog))
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ClockTick)
    ->ArgName("face") // retro, flip, analog
    ->Arg(int(ClockStyle::retro))
    ->Arg(int(ClockStyle::flip))
    ->Arg(int(ClockStyle::analog))
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kMicrosecond);

int main(int argc, char **argv)
{
    QTemporaryDir home;
    BenchHome::use(home);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
