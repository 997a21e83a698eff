// Start-up of the application to its first shown window, with a local database of 10,000 cases beside one
// with none, in one run; and, for both, the time until the window shows its content (the case list loaded and
// counted). The target is on the first: with 10,000 cases at most 1.5 times the time with none.
#include "AppPaths.h"
#include "CaseStore.h"
#include "MainView.h"
#include "TaskStore.h"
#include "VelmoraApp.h"
#include "WindowRoot.h"
#include "WorkspaceManager.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QWidget>
#include <QWindow>
#include <benchmark/benchmark.h>

#include "BenchCases.h"

#include <cstdio>
#include <map>

namespace {


void useCases(int count)
{
    const QString file = AppPaths::container() + QStringLiteral("/cases.json");
    QFile::remove(file);
    const BenchCases::Shape shape{.base = QDateTime::currentDateTimeUtc().addDays(-100), .postponedAndArchived = true};
    if (count > 0 && !CaseStore::write(BenchCases::make(count, shape), QStringLiteral("cases.json")))
        std::fprintf(stderr, "could not write the case file\n");
}

bool spinUntil(const std::function<bool()> &done)
{
    const QDeadlineTimer deadline(30000);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

// When a widget was first painted: the window is on screen with its background then (the paint is flushed to
// the screen before the event loop runs anything else).
struct PaintWatch : QObject
{
    PaintWatch(QWidget *w, const QElapsedTimer &clock) : clock(clock) { w->installEventFilter(this); }
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && at < 0)
            at = clock.nsecsElapsed();
        return false;
    }
    const QElapsedTimer &clock;
    qint64 at = -1;
};

// The means of both measures, by case count, for the closing comparison.
std::map<std::pair<int, int>, double> g_means;

enum Measure
{
    firstShown = 0,
    contentShown = 1
};

// One start of the application as the program does it, on a fresh workspace manager (so the case file is read
// again), until the first window is on screen, or until it shows its content.
void BM_Startup(benchmark::State &state)
{
    const int cases = int(state.range(0));
    const auto measure = Measure(state.range(1));
    useCases(cases);
    double total = 0;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        auto manager = std::make_unique<WorkspaceManager>(nullptr);
        auto app = std::make_unique<VelmoraApp>(VelmoraApp::Options{manager.get(), false});
        app->start();
        WindowRoot *w = app->windows().first();
        PaintWatch painted(w->centralWidget(), clock);
        const bool ok = measure == firstShown ? spinUntil([&] { return painted.at >= 0; }) : spinUntil([w] {
            return w->hasContent() && w->workspaceWindow()->mainView()->isVisible();
        });
        const double seconds = (measure == firstShown ? painted.at : clock.nsecsElapsed()) / 1e9;
        state.SetIterationTime(seconds);
        total += seconds;
        if (!ok) {
            state.SkipWithError("the window did not show");
            break;
        }
        state.PauseTiming();
        app.reset();
        manager.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        state.ResumeTiming();
    }
    if (state.iterations() > 0)
        g_means[{cases, measure}] = total / double(state.iterations());
}

} // namespace

BENCHMARK(BM_Startup)
    ->ArgNames({"cases", "content"})
    ->Args({0, firstShown})
    ->Args({10000, firstShown})
    ->Args({0, contentShown})
    ->Args({10000, contentShown})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2);

int main(int argc, char **argv)
{
    QTemporaryDir home;
    for (const char *var : {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_RUNTIME_DIR"})
        qputenv(var, QFile::encodeName(home.path() + QLatin1Char('/') + QLatin1String(var)));
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication qapp(argc, argv);
    // The default task store is made once per process in the program as here; its first backup is not the
    // subject.
    TaskStore::shared();
    {
        // One start first, so that fonts, styles and icons are loaded before anything is measured.
        WorkspaceManager manager(nullptr);
        VelmoraApp app(VelmoraApp::Options{&manager, false});
        app.start();
        WindowRoot *w = app.windows().first();
        spinUntil([w] { return w->hasContent(); });
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    for (Measure m : {firstShown, contentShown}) {
        const auto none = g_means.find({0, m}), many = g_means.find({10000, m});
        if (none != g_means.end() && many != g_means.end() && none->second > 0)
            std::printf("%s: %.1f ms with none, %.1f ms with 10,000 cases: %.2f times\n",
                        m == firstShown ? "first shown window" : "window with its content",
                        none->second * 1e3, many->second * 1e3, many->second / none->second);
    }
    return 0;
}
