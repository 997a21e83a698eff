// The hearings page with 10,000 cases: filtering and grouping them, a search keystroke, measuring every row,
// painting the visible rows and rebuilding the page after a change, each beside a plain sort of the 10,000
// next-hearing dates in the same run (the ratios are printed at the end). Then a whole main window over
// 10,000, 50,000 and 100,000 realistic cases read from their file: the main-thread time of one edit and what
// 20 edits leave in memory, and of one key typed into the search field (narrowing and widening). The memory
// of the whole window is measured by bench_Startup.
#include "BenchCases.h"
#include "CaseKeys.h"
#include "CaseListModel.h"
#include "CaseListView.h"
#include "CaseRowDelegate.h"
#include "CaseStore.h"
#include "Clock.h"
#include "CourtController.h"
#include "FileWriter.h"
#include "HearingsPage.h"
#include "HearingsQuery.h"
#include "Icons.h"
#include "MainView.h"
#include "SearchField.h"
#include "Settings.h"
#include "TaskStore.h"
#include "ViewPalette.h"
#include "Workspace.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QTemporaryDir>
#include <QThreadPool>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <map>
#include <memory>
#include <random>
#include <time.h>
#include <unistd.h>

namespace {

constexpr int caseCount = 10000;
const QTimeZone zone("Europe/Berlin");

QList<CourtCase> makeCases()
{
    std::mt19937 rng(42);
    auto pick = [&rng](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    const QStringList courts{QStringLiteral("Арбитражный суд города Москвы"),
                             QStringLiteral("Девятый арбитражный апелляционный суд"),
                             QStringLiteral("Кедровский районный суд"),
                             QStringLiteral("Երևան քաղաքի առաջին ատյանի ընդհանուր իրավասության դատարան")};
    const QStringList titles{
        QStringLiteral("О взыскании задолженности по договору поставки и неустойки за просрочку оплаты"),
        QStringLiteral("О признании договора недействительным"),
        QStringLiteral("Պարտքի բռնագանձման պահանջի մասին"),
        QStringLiteral(
            "О защите деловой репутации, взыскании убытков и компенсации судебных расходов по делу")};
    QList<CourtCase> cases;
    cases.reserve(caseCount);
    const QDate today = Clock::today();
    for (int i = 0; i < caseCount; ++i) {
        CourtCase c = CourtCase::blank();
        c.number = QStringLiteral("А40-%1/20%2").arg(100000 + i).arg(20 + i % 6);
        c.court = courts.at(i % courts.size());
        c.title = titles.at(pick(0, int(titles.size()) - 1));
        c.judge = QStringLiteral("Тихонова Е. Л.");
        c.plaintiff = QStringLiteral("АО «Кедровская энергосбытовая компания» № %1").arg(i);
        c.defendant = i % 3 ? QStringLiteral("ООО «Управляющая компания «Лесной квартал»") : QString();
        c.others = i % 5 == 0 ? QStringLiteral("Կենտրոնական բանկ") : QString();
        c.notes = QStringLiteral("Подготовить отзыв");
        const int hearings = i % 10 == 0 ? 0 : pick(1, 5);
        for (int h = 0; h < hearings; ++h) {
            // Stored dates are read back in UTC.
            const QDateTime at(today.addDays(pick(-200, 200)), QTime(pick(9, 17), 0), zone);
            Hearing x = Hearing::create(at.toUTC(), pick(0, 4) != 0);
            x.room = QString::number(pick(1, 900));
            x.kind = QStringLiteral("Определение об отложении");
            x.postponed = pick(0, 5) == 0;
            c.hearings.append(x);
        }
        c.archived = i % 20 == 0;
        cases.append(c);
    }
    return cases;
}

const QList<CourtCase> &cases()
{
    static const QList<CourtCase> list = makeCases();
    return list;
}

// One window's hearings page on the local workspace.
struct Window
{
    std::unique_ptr<Workspace> workspace = std::make_unique<Workspace>(std::nullopt);
    std::unique_ptr<CourtController> court = std::make_unique<CourtController>(workspace.get());
    std::unique_ptr<HearingsPage> page = std::make_unique<HearingsPage>(&workspace->store(), court.get());

    Window()
    {
        page->resize(1280, 820);
        page->show();
        settle();
    }
    ~Window()
    {
        page.reset();
        court.reset();
        QThreadPool::globalInstance()->waitForDone();
    }

    // Lets the list lay out every row and paints the page once.
    void settle() const
    {
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
        page->list()->doItemsLayout();
        QImage image(page->size(), QImage::Format_ARGB32_Premultiplied);
        page->render(&image);
    }
};

// The window the timing benchmarks share, showing the 10,000 cases.
std::unique_ptr<Window> g_window;

Window &shared()
{
    if (!g_window) {
        g_window = std::make_unique<Window>();
        g_window->workspace->store().setCases(cases());
        g_window->settle();
    }
    return *g_window;
}

void BM_SortNextDates(benchmark::State &state)
{
    QList<QDateTime> dates;
    dates.reserve(caseCount);
    for (const CourtCase &c : cases()) {
        const std::optional<Hearing> next = c.next();
        dates.append(next ? next->date : QDateTime(QDate(9999, 1, 1), QTime(0, 0), Qt::UTC));
    }
    for (auto _ : state) {
        QList<QDateTime> copy = dates;
        std::sort(copy.begin(), copy.end());
        benchmark::DoNotOptimize(copy.data());
    }
}
BENCHMARK(BM_SortNextDates)->Unit(benchmark::kMicrosecond);

// What the index derives from every case: when a list lands (the search texts come later, on a worker), and
// the search texts alone.
void BM_CaseKeys(benchmark::State &state)
{
    const HFilters::Moment moment = HFilters::Moment::now();
    const QLocale locale;
    const auto search = state.range(0) ? CaseKeys::Search::now : CaseKeys::Search::later;
    for (auto _ : state)
        for (const CourtCase &c : cases())
            benchmark::DoNotOptimize(CaseKeys::of(c, moment, locale, search));
}
BENCHMARK(BM_CaseKeys)->ArgName("search")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_FilterAndGroup(benchmark::State &state)
{
    for (auto _ : state) {
        const QList<CaseGroup> groups =
            HearingsQuery::groups(HearingsQuery::filtered(cases(), HFilter::all, {}));
        benchmark::DoNotOptimize(groups.size());
    }
}
BENCHMARK(BM_FilterAndGroup)->Unit(benchmark::kMicrosecond);

// Everything the section computes on a change: the groups, the four statistics and the sidebar's six counts.
void BM_GroupsStatsAndCounts(benchmark::State &state)
{
    for (auto _ : state) {
        const QList<CaseGroup> groups =
            HearingsQuery::groups(HearingsQuery::filtered(cases(), HFilter::all, {}));
        const HearingStats stats = HearingsQuery::stats(cases());
        int counts = 0;
        for (HFilter f : HFilters::all())
            for (const CourtCase &c : cases())
                counts += HFilters::includes(f, c);
        benchmark::DoNotOptimize(groups.size() + stats.cases + counts);
    }
}
BENCHMARK(BM_GroupsStatsAndCounts)->Unit(benchmark::kMicrosecond);

void BM_SearchKeystroke(benchmark::State &state)
{
    for (auto _ : state) {
        const QList<CaseGroup> groups = HearingsQuery::groups(
            HearingsQuery::filtered(cases(), HFilter::all, QStringLiteral("лесной кв")));
        benchmark::DoNotOptimize(groups.size());
    }
}
BENCHMARK(BM_SearchKeystroke)->Unit(benchmark::kMicrosecond);

// Measuring every row at the list's width with nothing remembered: what the list now does in the background.
void BM_MeasureAllRows(benchmark::State &state)
{
    CaseListView *list = shared().page->list();
    CaseListModel *model = list->caseModel();
    for (auto _ : state) {
        list->rowDelegate()->clearHeights();
        qint64 total = 0;
        for (int row = 0; row < model->rowCount(); ++row)
            total += list->rowDelegate()->measure(model->index(row), list->viewport()->width());
        benchmark::DoNotOptimize(total);
    }
    state.counters["rows"] = model->rowCount();
}
BENCHMARK(BM_MeasureAllRows)->Unit(benchmark::kMicrosecond);

// Painting what the list shows (the rows at the top of the 10,000), as on every scroll step: with rows met
// for the first time (their dates formatted), and again (hovering, a repaint).
void paintVisibleRows(benchmark::State &state, bool fresh)
{
    CaseListView *list = shared().page->list();
    QWidget *viewport = list->viewport();
    QImage image(viewport->size(), QImage::Format_ARGB32_Premultiplied);
    int rows = 0;
    for (int row = 0; row < list->caseModel()->rowCount(); ++row)
        if (list->visualRect(list->caseModel()->index(row)).intersects(viewport->rect()))
            ++rows;
    for (auto _ : state) {
        if (fresh)
            list->rowDelegate()->clearHeights();
        image.fill(Qt::transparent);
        viewport->render(&image);
        benchmark::DoNotOptimize(image.constBits());
    }
    state.counters["visible_rows"] = rows;
}

void BM_PaintVisibleRows(benchmark::State &state)
{
    paintVisibleRows(state, true);
}
BENCHMARK(BM_PaintVisibleRows)->Unit(benchmark::kMicrosecond);

void BM_RepaintVisibleRows(benchmark::State &state)
{
    paintVisibleRows(state, false);
}
BENCHMARK(BM_RepaintVisibleRows)->Unit(benchmark::kMicrosecond);

// A change in the store: the page regroups, counts again and lays out its 10,000 rows (the heights of
// unchanged cases are remembered).
void BM_PageRefresh(benchmark::State &state)
{
    for (auto _ : state)
        shared().page->refresh();
}
BENCHMARK(BM_PageRefresh)->Unit(benchmark::kMicrosecond);

// CPU time of the calling thread, in seconds: what the main thread spent, whatever else the machine does.
double threadSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

// A main window's content over `count` cases decoded from the local case file, as the program shows them.
struct FullWindow
{
    std::unique_ptr<Workspace> workspace;
    std::unique_ptr<CourtController> court;
    std::unique_ptr<MainView> view;

    explicit FullWindow(int count)
    {
        const BenchCases::Shape shape{.base = Clock::now().addDays(-100), .postponedAndArchived = true};
        CaseStore::write(BenchCases::make(count, shape), QStringLiteral("cases.json"));
        workspace = std::make_unique<Workspace>(std::nullopt);
        court = std::make_unique<CourtController>(workspace.get());
        WindowContext context;
        context.workspace = workspace.get();
        context.court = court.get();
        view = std::make_unique<MainView>(context, TaskStore::shared());
        view->resize(1400, 900);
        view->show();
        // A big file is decoded in the background: the hearings page is built once its cases land.
        while (!qobject_cast<HearingsPage *>(view->page(AppSection::hearings)))
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 10);
        settle();
    }
    ~FullWindow()
    {
        view.reset();
        court.reset();
        workspace.reset();
        QThreadPool::globalInstance()->waitForDone();
    }
    HearingsPage *page() const { return qobject_cast<HearingsPage *>(view->page(AppSection::hearings)); }
    // What the event loop does after a change: delayed layouts, repaints.
    void settle() const
    {
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    }
    // Until the loop has nothing left to do: the list lays out its rows a batch per turn, after a change as
    // when it first shows.
    void settleAll() const
    {
        for (int i = 0;
             i < 100000 && QCoreApplication::eventDispatcher()->processEvents(QEventLoop::AllEvents); ++i) {
        }
    }
};

std::unique_ptr<FullWindow> g_full;

FullWindow &fullWindow(int count)
{
    if (!g_full || g_full->workspace->store().cases().size() != count) {
        g_full.reset();
        g_full = std::make_unique<FullWindow>(count);
    }
    return *g_full;
}

// One edit of a case in the middle of the list, as the postponement does it: its first hearing moves to
// tomorrow and back again, so the row changes its group on every edit. Times everything the main thread does
// until the window is idle again (the store's save, the page, the counts, the list's layout in its batches,
// the repaint).
void BM_Edit(benchmark::State &state)
{
    FullWindow &w = fullWindow(int(state.range(0)));
    CaseStore &store = w.workspace->store();
    const QUuid id = store.cases().at(store.cases().size() / 2).id;
    const QDateTime original = store.cases().at(store.cases().size() / 2).hearings.first().date;
    const QDateTime tomorrow = Clock::startOfToday().addDays(1).addSecs(10 * 3600);
    bool moved = false;
    double changed = 0, saved = 0;
    const auto edit = [&] {
        CourtCase c;
        for (const CourtCase &x : store.cases())
            if (x.id == id)
                c = x;
        c.hearings.first().date = moved ? original : tomorrow;
        moved = !moved;
        store.upsert(c);
        saved = threadSeconds();
        w.settleAll();
    };
    w.settleAll(); // what showing the window left to do (the first layout of every row) is not an edit's
    edit();
    // The store tells the views first and saves after: what the views do is the edit less the save.
    const QMetaObject::Connection afterViews =
        QObject::connect(&store, &CaseStore::casesChanged, [&changed] { changed = threadSeconds(); });
    double cpu = 0, views = 0;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        const double start = threadSeconds();
        edit();
        const double end = threadSeconds();
        cpu += end - start;
        views += end - start - (saved - changed);
        state.SetIterationTime(double(clock.nsecsElapsed()) / 1e9);
    }
    QObject::disconnect(afterViews);
    state.counters["main_cpu_ms"] = cpu * 1e3 / double(state.iterations());
    state.counters["views_cpu_ms"] = views * 1e3 / double(state.iterations());
    state.counters["shown_cases"] = w.page()->model()->caseCount();
}
BENCHMARK(BM_Edit)->ArgName("cases")->Arg(10000)->Arg(50000)->Arg(100000)->UseManualTime()->Unit(
    benchmark::kMillisecond);

// The store's save alone (the part of an edit that is not the views').
void BM_Save(benchmark::State &state)
{
    FullWindow &w = fullWindow(int(state.range(0)));
    // The first save encodes every case, later ones only the changed: as after the window's first edit.
    w.workspace->store().save();
    double cpu = 0;
    for (auto _ : state) {
        const double start = threadSeconds();
        w.workspace->store().save();
        cpu += threadSeconds() - start;
    }
    state.counters["main_cpu_ms"] = cpu * 1e3 / double(state.iterations());
}
BENCHMARK(BM_Save)->ArgName("cases")->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond);

// The resident memory of the process, in megabytes.
double residentMb()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return -1;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields.at(1).toDouble() * double(sysconf(_SC_PAGESIZE)) / (1 << 20) : -1;
}

// What 20 edits leave in memory: a window freshly opened over the list, then 20 cases edited one after the
// other (each written before the next, as edits a user makes), against the window before the first edit.
void BM_EditMemory(benchmark::State &state)
{
    g_full.reset();
    FullWindow &w = fullWindow(int(state.range(0)));
    CaseStore &store = w.workspace->store();
    w.settleAll();
    FileWriter::flushAll(); // the daily backup
    w.settleAll();
    // What the start-up's workers freed is given back first: the growth is then the edits' alone.
    QThreadPool::globalInstance()->waitForDone();
    malloc_trim(0);
    const double before = residentMb();
    for (auto _ : state) {
        for (int i = 0; i < 20; ++i) {
            CourtCase c = store.cases().at((qsizetype(i) * 7919 + 11) % store.cases().size());
            c.notes = QStringLiteral("edit %1").arg(i);
            store.upsert(c);
            w.settleAll();
            FileWriter::flushAll();
            w.settleAll();
        }
    }
    state.counters["rss_before_mb"] = before;
    state.counters["rss_growth_mb"] = residentMb() - before;
    g_full.reset();
}
BENCHMARK(BM_EditMemory)
    ->ArgName("cases")
    ->Arg(10000)
    ->Arg(50000)
    ->Arg(100000)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

// One key typed into the window's search field, until the window is idle again: typing a query key by key
// (narrowing) or deleting it key by key (widening), a query typed key by key before or one pasted at once,
// each key searched as after a pause in the typing. The time is per key.
const QString typedQuery = QStringLiteral("поставки № 1234");

// Returns the main thread's CPU time per key.
double typeKeys(FullWindow &w, const QStringList &texts, benchmark::State &state)
{
    QLineEdit *edit = w.view->searchField()->edit();
    QElapsedTimer clock;
    clock.start();
    const double start = threadSeconds();
    for (const QString &text : texts) {
        edit->setText(text);
        w.page()->applyPendingSearch();
        w.settle();
    }
    state.SetIterationTime(double(clock.nsecsElapsed()) / 1e9 / double(texts.size()));
    return (threadSeconds() - start) / double(texts.size());
}

void BM_SearchKey(benchmark::State &state)
{
    FullWindow &w = fullWindow(int(state.range(0)));
    // 0: typing; 1: deleting a query typed key by key before; 2: deleting a query pasted at once.
    const int mode = int(state.range(1));
    QStringList forward, backward;
    for (int i = 1; i <= typedQuery.size(); ++i)
        forward.append(typedQuery.left(i));
    for (int i = int(typedQuery.size()) - 1; i >= 0; --i)
        backward.append(typedQuery.left(i));
    QLineEdit *edit = w.view->searchField()->edit();
    double cpu = 0;
    for (auto _ : state) {
        state.PauseTiming();
        edit->setText(QString());
        w.page()->applyPendingSearch();
        // A new window's page, with no search before this one.
        w.page()->setFilter(HFilter::today);
        w.page()->setFilter(HFilter::all);
        for (const QString &text : mode == 1   ? forward
                                   : mode == 2 ? QStringList{typedQuery}
                                               : QStringList()) {
            edit->setText(text);
            w.page()->applyPendingSearch();
        }
        w.settle();
        state.ResumeTiming();
        cpu += typeKeys(w, mode == 0 ? forward : backward, state);
    }
    state.counters["main_cpu_ms"] = cpu * 1e3 / double(state.iterations());
    edit->setText(QString());
    w.settle();
}
BENCHMARK(BM_SearchKey)
    ->ArgNames({"cases", "widening"})
    ->ArgsProduct({{1000, 10000, 50000, 100000}, {0, 1, 2}})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// Prints every benchmark's time as a multiple of the plain sort of the same run.
class RatioReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &run : runs)
            if (run.run_type == Run::RT_Iteration && run.iterations > 0) {
                m_times[run.benchmark_name()] = run.real_accumulated_time / double(run.iterations);
                if (const auto cpu = run.counters.find("main_cpu_ms"); cpu != run.counters.end())
                    m_cpu[run.benchmark_name()] = cpu->second.value;
                if (const auto cpu = run.counters.find("views_cpu_ms"); cpu != run.counters.end())
                    m_views[run.benchmark_name()] = cpu->second.value;
            }
        ConsoleReporter::ReportRuns(runs);
    }
    void Finalize() override
    {
        ConsoleReporter::Finalize();
        const auto base = m_times.find("BM_SortNextDates");
        if (base == m_times.end() || base->second <= 0)
            return;
        printScaling();
        std::printf("\nTime per iteration against the plain sort of %d next-hearing dates (%.0f us):\n",
                    caseCount, base->second * 1e6);
        for (const auto &[name, time] : m_times)
            if (name != base->first && name.find("cases:") == std::string::npos)
                std::printf("  %-28s %8.1f x\n", name.c_str(), time / base->second);
    }

private:
    // The edit and the search keys at 50,000 cases against 10,000 (the target is within 5.5 times).
    void printScaling() const
    {
        std::printf("\n");
        for (const char *name :
             {"BM_Edit/cases:%d/manual_time", "BM_Save/cases:%d",
              "BM_SearchKey/cases:%d/widening:0/manual_time", "BM_SearchKey/cases:%d/widening:1/manual_time",
              "BM_SearchKey/cases:%d/widening:2/manual_time"}) {
            char small[128], large[128];
            std::snprintf(small, sizeof small, name, 10000);
            std::snprintf(large, sizeof large, name, 50000);
            const auto a = m_times.find(small), b = m_times.find(large);
            if (a != m_times.end() && b != m_times.end() && a->second > 0)
                std::printf("%-48s %8.2f ms at 10,000, %8.2f ms at 50,000: %.2f times\n", small,
                            a->second * 1e3, b->second * 1e3, b->second / a->second);
            const auto c = m_cpu.find(small), d = m_cpu.find(large);
            if (c != m_cpu.end() && d != m_cpu.end() && c->second > 0)
                std::printf("%-48s %8.2f ms at 10,000, %8.2f ms at 50,000: %.2f times (main thread CPU)\n",
                            small, c->second, d->second, d->second / c->second);
            const auto e = m_views.find(small), f = m_views.find(large);
            if (e != m_views.end() && f != m_views.end() && e->second > 0)
                std::printf("%-48s %8.2f ms at 10,000, %8.2f ms at 50,000: %.2f times (the views' part)\n",
                            small, e->second, f->second, f->second / e->second);
        }
    }

    std::map<std::string, double> m_times;
    std::map<std::string, double> m_cpu;   // main_cpu_ms
    std::map<std::string, double> m_views; // views_cpu_ms
};

} // namespace

int main(int argc, char **argv)
{
    QTemporaryDir home;
    qputenv("HOME", QFile::encodeName(home.path()));
    qputenv("XDG_DATA_HOME", QFile::encodeName(home.path() + QStringLiteral("/data")));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.path() + QStringLiteral("/config")));
    qputenv("XDG_CACHE_HOME", QFile::encodeName(home.path() + QStringLiteral("/cache")));
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setStyle(QStringLiteral("Fusion"));
    QApplication::setPalette(ViewPalette::palette());
    Icons::install();
    Clock::setTimeZone(zone);
    Clock::setNow(QDateTime(QDate(2025, 6, 2), QTime(15, 0), zone));

    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    g_full.reset();
    g_window.reset();
    return 0;
}
