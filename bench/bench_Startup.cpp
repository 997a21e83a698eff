// Start-up as the user meets it: from the start of the process to the first paint of the hearings table's
// viewport with case rows in it, with 10,000 and 50,000 cases in the local database (or the case file given
// with --cases=FILE), against the time to the hearings page of a launch with none; and the first frame of
// that empty launch against a minimal widgets window of 40 rows (minimal_window), the floor of any launch on
// this machine. Then what the window with 10,000 cases costs in memory once shown and after 20 edits.
//
// Every measure is one fresh process (this program started again with --child, or minimal_window), as a real
// launch is: libraries, fonts, the process-wide stores and the allocator all start afresh, and the clock runs
// from just before the process is started. Launches of every kind take turns, so the drift of a shared
// machine stays out of the ratios; the figures are medians of the repetitions. bench/startup-pixels measures
// the same launches from the X server's pixels.
//
// The main thread's CPU time to the empty page is taken too: on a shared machine it moves less than the
// clock does. `--child 0 -1` ends a launch at its page, for counting its instructions under callgrind
// (`valgrind --tool=callgrind --separate-threads=yes`).
//
// Targets: rows with 10,000 cases at most 1.3 times the empty launch's page, with 50,000 at most 2 times; the
// empty launch's first frame at most 2 times the minimal window's; memory after 20 edits at most 15 MB over
// the memory once shown.
#include "AppPaths.h"
#include "AppSection.h"
#include "CaseListModel.h"
#include "CaseListView.h"
#include "CaseStore.h"
#include "FileWriter.h"
#include "HearingsPage.h"
#include "IconCache.h"
#include "IsoDate.h"
#include "L10n.h"
#include "MainView.h"
#include "Settings.h"
#include "VelmoraApp.h"
#include "WindowRoot.h"
#include "Workspace.h"
#include "WorkspaceWindow.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>
#include <benchmark/benchmark.h>

#include "BenchCases.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <map>
#include <thread>
#include <unistd.h>

using namespace Qt::Literals::StringLiterals;

namespace {

QString g_self;
QString g_caseFile; // --cases=FILE: launched instead of the made lists

qint64 monotonicNs()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return qint64(ts.tv_sec) * 1000000000LL + ts.tv_nsec;
}

QString caseFile()
{
    return AppPaths::container() + QStringLiteral("/cases.json");
}

// A case list of the launches, kept beside the case file under its own name until its launch.
QString listFile(const QString &kind)
{
    return AppPaths::container() + QStringLiteral("/bench_") + kind + QStringLiteral(".json");
}

// The case file as a practice's list would be: every case with its own texts, written by the store's coder.
bool makeList(const QString &kind, int count)
{
    const BenchCases::Shape shape{.base = QDateTime::currentDateTimeUtc().addDays(-100),
                                  .postponedAndArchived = true};
    return CaseStore::write(BenchCases::make(count, shape),
                            QStringLiteral("bench_") + kind + QStringLiteral(".json"));
}

void setBackupDone()
{
    Settings::group().setValue(QStringLiteral("lastBackup"),
                               QString::fromLatin1(IsoDate::format(QDateTime::currentDateTimeUtc())));
    QDir(AppPaths::container() + QStringLiteral("/Backups")).removeRecursively();
}

// The main thread's CPU time since the process started.
qint64 threadCpuNs()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return qint64(ts.tv_sec) * 1000000000LL + ts.tv_nsec;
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

// The first paint of anything (the first frame), and the paint that shows the user what the launch is for:
// the table's viewport with case rows in it, or, with no cases, the hearings page saying there are none.
// Found from the painted widget itself, since the page may be made, laid out and painted within one turn of
// the event loop.
struct ShownWatch : QObject
{
    explicit ShownWatch(bool withCases) : withCases(withCases) { qApp->installEventFilter(this); }
    ~ShownWatch() override { qApp->removeEventFilter(this); }
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::Paint || !watched->isWidgetType() || at >= 0)
            return false;
        if (firstFrame < 0)
            firstFrame = monotonicNs();
        auto *w = static_cast<QWidget *>(watched);
        HearingsPage *page = nullptr;
        for (QWidget *p = w; p && !page; p = p->parentWidget())
            page = qobject_cast<HearingsPage *>(p);
        if (!page || !page->isVisible())
            return false;
        const bool shown = withCases ? w == page->list()->viewport() && page->model()->caseCount() > 0
                                     : page->isEmptyShown() && page->emptyText() == L(u"empty.cases"_s);
        if (shown) {
            at = monotonicNs();
            cpuNs = threadCpuNs();
        }
        return false;
    }
    const bool withCases;
    qint64 cpuNs = -1;
    qint64 firstFrame = -1;
    qint64 at = -1;
};

// One launch in this process until the window shows what it is for. Prints the monotonic times of the first
// frame and of that paint, the memory then and the memory after `edits` edits, and the main thread's CPU time
// to that paint. With `edits` below zero it ends at that paint.
int child(bool withCases, int edits)
{
    ShownWatch shown(withCases);
    auto app = std::make_unique<VelmoraApp>(VelmoraApp::Options{nullptr, false});
    app->start();
    WindowRoot *w = app->windows().first();
    if (!spinUntil([&] { return shown.at >= 0; }))
        return 1;
    if (edits < 0)
        std::_Exit(0);
    // Settled: whatever else the launch started is over, the rows out of sight measured too.
    spinUntil([&] {
        auto *page =
            qobject_cast<HearingsPage *>(w->workspaceWindow()->mainView()->page(AppSection::hearings));
        return !page || !page->list()->isMeasuring();
    });
    FileWriter::flushAll();
    // The icons kept for the next launch are on disk before this one ends, whether or not the write after
    // the content's paint has begun.
    IconCache::shared().save();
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
            for (int i = 0; i < 5; ++i)
                QCoreApplication::processEvents();
        }
        FileWriter::flushAll();
        for (int i = 0; i < 10; ++i)
            QCoreApplication::processEvents();
        rssEdited = residentBytes();
    }
    std::printf("%lld %lld %lld %lld %lld\n", shown.firstFrame, shown.at, rssShown, rssEdited, shown.cpuNs);
    std::fflush(stdout);
    std::_Exit(0); // the figures are out; tearing the window down is not measured
}

struct Launch
{
    double firstFrameMs = 0;
    double shownMs = 0;
    qint64 rssShown = 0;
    qint64 rssEdited = 0;
    double cpuMs = 0;
};

// Starts `program` and reads its stamps; the clock starts right before the process does.
std::optional<QList<QByteArray>> stamps(const QString &program, const QStringList &arguments, qint64 &start)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    start = monotonicNs();
    p.start(program, arguments);
    if (!p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return std::nullopt;
    return p.readAllStandardOutput().trimmed().split(' ');
}

// The launch with the case list `kind` in place as the case file (none for "empty").
std::optional<Launch> launch(const QString &kind, int edits = 0)
{
    const bool withCases = kind != QStringLiteral("empty");
    setBackupDone();
    if (withCases && !QFile::rename(listFile(kind), caseFile()))
        return std::nullopt;
    qint64 start = 0;
    const auto fields = stamps(
        g_self, {QStringLiteral("--child"), withCases ? u"1"_s : u"0"_s, QString::number(edits)}, start);
    if (withCases)
        QFile::rename(caseFile(), listFile(kind));
    if (!fields || fields->size() != 5)
        return std::nullopt;
    return Launch{(fields->at(0).toLongLong() - start) / 1e6, (fields->at(1).toLongLong() - start) / 1e6,
                  fields->at(2).toLongLong(), fields->at(3).toLongLong(), fields->at(4).toLongLong() / 1e6};
}

std::optional<double> minimalLaunch()
{
    qint64 start = 0;
    const auto fields = stamps(QStringLiteral(MINIMAL_WINDOW_PATH), {QStringLiteral("--stamp")}, start);
    if (!fields || fields->size() != 1)
        return std::nullopt;
    return (fields->at(0).toLongLong() - start) / 1e6;
}

double median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

QStringList caseKinds()
{
    return g_caseFile.isEmpty() ? QStringList{u"10000"_s, u"50000"_s} : QStringList{u"file"_s};
}

bool prepareLists()
{
    if (!g_caseFile.isEmpty()) {
        QFile::remove(listFile(u"file"_s));
        return QFile::copy(g_caseFile, listFile(u"file"_s));
    }
    return makeList(u"10000"_s, 10000) && makeList(u"50000"_s, 50000);
}

std::vector<std::string> g_summary;

// The minimal window, the empty launch and the launches with cases by turns. The iteration time is the
// launch with the most cases.
void BM_Startup(benchmark::State &state)
{
    if (!prepareLists()) {
        state.SkipWithError("could not write the case lists");
        return;
    }
    QFile::remove(caseFile());
    const QStringList kinds = caseKinds();
    std::vector<double> minimal, firstFrame, page, cpu;
    std::map<QString, std::vector<double>> rows;
    for (auto _ : state) {
        state.PauseTiming();
        const std::optional<double> floor = minimalLaunch();
        const std::optional<Launch> empty = launch(u"empty"_s);
        state.ResumeTiming();
        if (!floor || !empty) {
            state.SkipWithError("the minimal window or the empty launch did not show");
            return;
        }
        minimal.push_back(*floor);
        firstFrame.push_back(empty->firstFrameMs);
        page.push_back(empty->shownMs);
        cpu.push_back(empty->cpuMs);
        for (const QString &kind : kinds) {
            const std::optional<Launch> r = launch(kind);
            if (!r) {
                state.SkipWithError("a launch did not show its cases");
                return;
            }
            rows[kind].push_back(r->shownMs);
            if (kind == kinds.last())
                state.SetIterationTime(r->shownMs / 1e3);
        }
    }
    const double floorMs = median(minimal), frameMs = median(firstFrame), pageMs = median(page);
    state.counters["minimal_frame_ms"] = floorMs;
    state.counters["empty_frame_ms"] = frameMs;
    state.counters["empty_page_ms"] = pageMs;
    state.counters["frame_ratio"] = floorMs > 0 ? frameMs / floorMs : 0;
    char line[256];
    std::snprintf(line, sizeof line,
                  "first frame (medians): %.1f ms the minimal window, %.1f ms the empty launch: %.2f times",
                  floorMs, frameMs, floorMs > 0 ? frameMs / floorMs : 0);
    g_summary.emplace_back(line);
    const double cpuMs = median(cpu);
    state.counters["empty_page_main_cpu_ms"] = cpuMs;
    std::snprintf(line, sizeof line,
                  "empty page (medians): %.1f ms, of which the main thread's CPU %.1f ms (%.1f-%.1f)", pageMs,
                  cpuMs, *std::min_element(cpu.begin(), cpu.end()),
                  *std::max_element(cpu.begin(), cpu.end()));
    g_summary.emplace_back(line);
    for (const QString &kind : kinds) {
        const double m = median(rows[kind]);
        const std::string name = kind.toStdString();
        state.counters["rows_" + name + "_ms"] = m;
        state.counters["ratio_" + name] = pageMs > 0 ? m / pageMs : 0;
        std::snprintf(
            line, sizeof line,
            "rows shown (medians): %.1f ms with %s cases against %.1f ms to the empty page: %.2f times", m,
            name.c_str(), pageMs, pageMs > 0 ? m / pageMs : 0);
        g_summary.emplace_back(line);
    }
}

// The window with the cases: resident memory once they are shown and after 20 edits, beside the empty launch.
void BM_Memory(benchmark::State &state)
{
    if (!prepareLists()) {
        state.SkipWithError("could not write the case lists");
        return;
    }
    QFile::remove(caseFile());
    const QString kind = caseKinds().first();
    for (auto _ : state) {
        const std::optional<Launch> none = launch(u"empty"_s, 20);
        const std::optional<Launch> many = launch(kind, 20);
        if (!none || !many) {
            state.SkipWithError("a launch did not show its cases");
            break;
        }
        state.counters["rss_none_MB"] = double(none->rssShown) / (1 << 20);
        state.counters["rss_cases_MB"] = double(many->rssShown) / (1 << 20);
        state.counters["rss_cases_edited_MB"] = double(many->rssEdited) / (1 << 20);
        state.counters["edits_delta_MB"] = double(many->rssEdited - many->rssShown) / (1 << 20);
        char line[256];
        std::snprintf(
            line, sizeof line, "memory with %s cases: %.1f MB shown, %.1f MB after 20 edits (%+.1f MB)",
            kind.toStdString().c_str(), double(many->rssShown) / (1 << 20),
            double(many->rssEdited) / (1 << 20), double(many->rssEdited - many->rssShown) / (1 << 20));
        g_summary.emplace_back(line);
    }
}

} // namespace

BENCHMARK(BM_Startup)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(9);
BENCHMARK(BM_Memory)->Iterations(1)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    if (argc == 4 && std::string_view(argv[1]) == "--child") {
        // As the application's main() does.
        const std::jthread texts(L10n::preload);
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        QApplication qapp(argc, argv);
        return child(std::atoi(argv[2]) != 0, std::atoi(argv[3]));
    }
    // --cases=FILE: a case file of one's own instead of the made lists.
    std::vector<char *> rest;
    for (int i = 0; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg.starts_with("--cases="))
            g_caseFile = QFileInfo(QString::fromLocal8Bit(arg.substr(8))).absoluteFilePath();
        else
            rest.push_back(argv[i]);
    }
    argc = int(rest.size());
    argv = rest.data();
    QTemporaryDir home;
    const bool writeOnly = std::any_of(rest.begin(), rest.end(), [](const char *a) {
        return std::string_view(a).starts_with("--write-cases=");
    });
    if (!writeOnly)
        for (const char *var :
             {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_RUNTIME_DIR"})
            qputenv(var, QFile::encodeName(home.path() + QLatin1Char('/') + QLatin1String(var)));
    // The launches and the minimal window meet the same display: offscreen unless one is asked for.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QCoreApplication app(argc, argv);
    g_self = QCoreApplication::applicationFilePath();
    // --write-cases=N: only writes the list of N cases as the launches read it and prints where it is (for
    // bench/startup-pixels).
    for (int i = 1; i < argc; ++i)
        if (const std::string_view arg = argv[i]; arg.starts_with("--write-cases=")) {
            const QString n = QString::fromLatin1(arg.substr(14));
            if (!makeList(n, n.toInt()))
                return 1;
            std::printf("%s\n", qPrintable(listFile(n)));
            return 0;
        }

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    for (const std::string &line : g_summary)
        std::printf("%s\n", line.c_str());
    return 0;
}
