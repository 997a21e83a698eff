// Start-up of the application until its window shows the cases, with a local database of 10,000 cases beside
// one with none, on an ordinary launch and on the day's first (the daily backup due); and what the full main
// window with the 10,000 cases costs in memory against none, once shown and after some edits.
//
// Every measure is one fresh process (this program started again with --child), as a real launch is: the
// process-wide stores, the daily backup check and the allocator all start afresh. Launches with and without
// the cases take turns; the figures are medians of the repetitions, and the ratios compare medians of the
// same run. Targets: cases shown with 10,000 at most 1.5 times the time with none, also on the day's first
// launch; at most 60 MB more memory.
#include "AppPaths.h"
#include "CaseListModel.h"
#include "CaseStore.h"
#include "FileWriter.h"
#include "HearingsPage.h"
#include "IsoDate.h"
#include "MainView.h"
#include "Settings.h"
#include "TaskStore.h"
#include "VelmoraApp.h"
#include "WindowRoot.h"
#include "Workspace.h"
#include "WorkspaceManager.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPointer>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>
#include <benchmark/benchmark.h>

#include "BenchCases.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <unistd.h>

namespace {

constexpr int manyCases = 10000;
QString g_self;

QString caseFile()
{
    return AppPaths::container() + QStringLiteral("/cases.json");
}

// The case file as a practice's list would be: every case with its own texts, written by the store's coder.
void useCases(int count)
{
    QFile::remove(caseFile());
    const BenchCases::Shape shape{.base = QDateTime::currentDateTimeUtc().addDays(-100),
                                  .postponedAndArchived = true};
    if (count > 0 && !CaseStore::write(BenchCases::make(count, shape), QStringLiteral("cases.json")))
        std::fprintf(stderr, "could not write the case file\n");
}

void setBackupDue(bool due)
{
    if (due)
        Settings::group().remove(QStringLiteral("lastBackup"));
    else
        Settings::group().setValue(QStringLiteral("lastBackup"),
                                   QString::fromLatin1(IsoDate::format(QDateTime::currentDateTimeUtc())));
    QDir(AppPaths::container() + QStringLiteral("/Backups")).removeRecursively();
}

qint64 residentBytes()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields.at(1).toLongLong() * sysconf(_SC_PAGESIZE) : 0;
}

// Sleeps between events as the application's own loop does: a waiting loop that kept polling would take a
// core from the decode it waits for. A timer wakes it now and then to ask again.
bool spinUntil(const std::function<bool()> &done)
{
    const QDeadlineTimer deadline(60000);
    QTimer wake;
    wake.start(20);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
    return true;
}

// The first paint of the sidebar (the window's content is there), and the first paint of the hearings page
// (or anything on it) that shows at least `minCases` cases: found from the painted widget itself, since the
// page may be made, laid out and painted within one turn of the event loop.
struct ShownWatch : QObject
{
    ShownWatch(const QElapsedTimer &clock, int minCases) : clock(clock), minCases(minCases)
    {
        qApp->installEventFilter(this);
    }
    ~ShownWatch() override { qApp->removeEventFilter(this); }
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::Paint || !watched->isWidgetType())
            return false;
        auto *w = static_cast<QWidget *>(watched);
        if (contentAt < 0 && sidebar && (w == sidebar || sidebar->isAncestorOf(w)))
            contentAt = clock.nsecsElapsed();
        if (at < 0) {
            HearingsPage *page = nullptr;
            for (QWidget *p = w; p && !page; p = p->parentWidget())
                page = qobject_cast<HearingsPage *>(p);
            if (page && page->isVisible() && page->model()->caseCount() >= minCases)
                at = clock.nsecsElapsed();
        }
        return false;
    }
    const QElapsedTimer &clock;
    const int minCases;
    QPointer<QWidget> sidebar;
    qint64 contentAt = -1;
    qint64 at = -1;
};

// One launch in this process: the window until it shows `expected` cases on its hearings page. Prints the
// time to that first paint, the memory then, the memory after `edits` edits, and the time to the first paint
// of the window's content (its sidebar).
int child(int expected, int edits)
{
    // Fonts, styles and icons loaded as a launch finds them in the system's caches: one main view without a
    // workspace, on a task file of its own.
    {
        TaskStore toasts(QStringLiteral("tasks_warm.json"));
        MainView warm(WindowContext{}, toasts);
        warm.resize(1440, 900);
        warm.show();
        QCoreApplication::processEvents();
    }
    QElapsedTimer clock;
    clock.start();
    ShownWatch shown(clock, expected > 0 ? 1 : 0);
    auto app = std::make_unique<VelmoraApp>(VelmoraApp::Options{nullptr, false});
    app->start();
    WindowRoot *w = app->windows().first();
    const bool ok = spinUntil([&] {
        // Asked of the view, not searched for: the search would cost the main thread more than it measures.
        MainView *view = w->hasContent() ? w->workspaceWindow()->mainView() : nullptr;
        if (view && !shown.sidebar)
            shown.sidebar = view->sidebar();
        return shown.at >= 0;
    });
    if (!ok)
        return 1;
    const qint64 shownNs = shown.at;
    // Settled: the backup and whatever else the launch started are over.
    FileWriter::flushAll();
    for (int i = 0; i < 10; ++i)
        QCoreApplication::processEvents();
    const qint64 rssShown = residentBytes();
    qint64 rssEdited = rssShown;
    if (edits > 0) {
        CaseStore &store = w->workspace()->store();
        for (int n = 0; n < edits && !store.cases().isEmpty(); ++n) {
            CourtCase c = store.cases().at((n * 97) % store.cases().size());
            c.notes = QStringLiteral("Правка %1").arg(n);
            store.upsert(c);
            QCoreApplication::processEvents();
        }
        FileWriter::flushAll();
        for (int i = 0; i < 10; ++i)
            QCoreApplication::processEvents();
        rssEdited = residentBytes();
    }
    std::printf("%lld %lld %lld %lld\n", shownNs, rssShown, rssEdited, shown.contentAt);
    std::fflush(stdout);
    std::_Exit(0); // the figures are out; tearing the window down is not measured
}

struct ChildResult
{
    double shownSeconds = 0;
    double contentSeconds = 0;
    qint64 rssShown = 0;
    qint64 rssEdited = 0;
};

std::optional<ChildResult> runChild(int cases, int edits)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.start(g_self, {QStringLiteral("--child"), QString::number(cases), QString::number(edits)});
    if (!p.waitForFinished(120000) || p.exitCode() != 0)
        return std::nullopt;
    const QList<QByteArray> fields = p.readAllStandardOutput().trimmed().split(' ');
    if (fields.size() != 4)
        return std::nullopt;
    return ChildResult{fields.at(0).toLongLong() / 1e9, fields.at(3).toLongLong() / 1e9,
                       fields.at(1).toLongLong(), fields.at(2).toLongLong()};
}

double median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// Medians of the launches with none and with 10,000 cases, by first launch, for the closing comparison.
std::map<int, std::pair<double, double>> g_medians;

// Launches with none and with 10,000 cases by turns, so that both meet the same machine: on a shared one the
// time others take drifts over a run, and blocks of one kind after the other would put that drift into the
// ratio. The case file is moved aside for the launches with none. The iteration time is the launch with the
// cases.
void BM_Startup(benchmark::State &state)
{
    const bool firstLaunch = state.range(0) != 0;
    useCases(manyCases);
    const QString file = caseFile(), aside = file + QStringLiteral(".aside");
    std::vector<double> none, many, noneContent, manyContent;
    for (auto _ : state) {
        for (const bool withCases : {false, true}) {
            state.PauseTiming();
            setBackupDue(firstLaunch);
            if (!(withCases ? QFile::rename(aside, file) : QFile::rename(file, aside))) {
                state.SkipWithError("could not move the case file");
                return;
            }
            state.ResumeTiming();
            const std::optional<ChildResult> r = runChild(withCases ? manyCases : 0, 0);
            if (!r) {
                state.SkipWithError("the launch did not show its cases");
                return;
            }
            (withCases ? many : none).push_back(r->shownSeconds);
            (withCases ? manyContent : noneContent).push_back(r->contentSeconds);
            if (withCases)
                state.SetIterationTime(r->shownSeconds);
        }
    }
    const double m0 = median(none), m1 = median(many);
    state.counters["none_ms"] = m0 * 1e3;
    state.counters["cases_ms"] = m1 * 1e3;
    state.counters["ratio"] = m0 > 0 ? m1 / m0 : 0;
    state.counters["content_none_ms"] = median(noneContent) * 1e3;
    state.counters["content_cases_ms"] = median(manyContent) * 1e3;
    g_medians[firstLaunch] = {m0, m1};
}

// The full main window, its cases decoded from the file, against the same window with none: resident memory
// once the cases are shown and after 20 edits.
void BM_Memory(benchmark::State &state)
{
    setBackupDue(false);
    for (auto _ : state) {
        useCases(0);
        const std::optional<ChildResult> none = runChild(0, 20);
        useCases(manyCases);
        const std::optional<ChildResult> many = runChild(manyCases, 20);
        if (!none || !many) {
            state.SkipWithError("a launch did not show its cases");
            break;
        }
        state.counters["rss_none_MB"] = double(none->rssShown) / (1 << 20);
        state.counters["rss_10000_MB"] = double(many->rssShown) / (1 << 20);
        state.counters["delta_MB"] = double(many->rssShown - none->rssShown) / (1 << 20);
        state.counters["delta_edited_MB"] = double(many->rssEdited - none->rssEdited) / (1 << 20);
    }
}

} // namespace

BENCHMARK(BM_Startup)
    ->ArgName("firstLaunch")
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(9);
BENCHMARK(BM_Memory)->Iterations(1)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    if (argc == 4 && std::string_view(argv[1]) == "--child") {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        QApplication qapp(argc, argv);
        return child(std::atoi(argv[2]), std::atoi(argv[3]));
    }
    QTemporaryDir home;
    for (const char *var : {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_RUNTIME_DIR"})
        qputenv(var, QFile::encodeName(home.path() + QLatin1Char('/') + QLatin1String(var)));
    QCoreApplication app(argc, argv);
    g_self = QCoreApplication::applicationFilePath();

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    for (const auto &[first, m] : g_medians)
        if (m.first > 0)
            std::printf("cases shown%s (medians): %.1f ms with none, %.1f ms with 10,000 cases: %.2f times\n",
                        first ? ", day's first launch" : "", m.first * 1e3, m.second * 1e3,
                        m.second / m.first);
    return 0;
}
