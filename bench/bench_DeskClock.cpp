// The desk clock's second tick in a window whose background is painted as the main window's is: the process
// CPU of one tick and how many times threads wake for it. A tick should cost the face's own repaint and
// wake nothing.
#include "SideClock.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLinearGradient>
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

void BM_ClockTick(benchmark::State &state)
{
    Backdrop window;
    window.resize(1200, 800);
    auto *clock = new SideClock(&window);
    clock->move(40, 40);
    clock->adjustSize();
    window.show();
    QCoreApplication::processEvents();
    clock->tick();
    QCoreApplication::processEvents();
    const long before = wakeups();
    for (auto _ : state) {
        clock->tick();
        // What the tick's update leads to, at once rather than on the event loop's next turn.
        if (QWidget *face = clock->faceWidget())
            face->repaint();
    }
    state.counters["wakeupsPerTick"] = double(wakeups() - before) / double(state.iterations());
}

} // namespace

BENCHMARK(BM_ClockTick)->MeasureProcessCPUTime()->Unit(benchmark::kMicrosecond);

int main(int argc, char **argv)
{
    QTemporaryDir home;
    for (const char *var : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_RUNTIME_DIR"}) {
        const QString dir = home.path() + QLatin1Char('/') + QLatin1String(var);
        QDir().mkpath(dir);
        qputenv(var, QFile::encodeName(dir));
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
