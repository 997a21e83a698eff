// Opening a workspace of 10,000 cases (a window showing a profile for the first time: the case file is read
// and decoded on the main thread), and one reminder pass over five profiles of 10,000 cases each whose
// workspaces are not open (every file read and decoded, the reminders rebuilt): the main thread's share, the
// whole pass, and what stays in memory between passes.
#include "CaseStore.h"
#include "Clock.h"
#include "HearingReminders.h"
#include "Lang.h"
#include "Notifier.h"
#include "Profiles.h"
#include "RecordCoder.h"
#include "SavedProfile.h"
#include "Settings.h"
#include "WorkspaceManager.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <memory>
#include <unistd.h>

namespace {

constexpr int count = 10000;
const QDateTime base(QDate(2025, 3, 1), QTime(9, 0), Qt::UTC);

QList<CourtCase> makeCases(int seed)
{
    QList<CourtCase> cases;
    cases.reserve(count);
    for (int i = 0; i < count; ++i) {
        CourtCase c = CourtCase::blank();
        c.created = base.addSecs(-i * 60);
        c.updated = c.created.addDays(3);
        c.number = QStringLiteral("А40-%1/2024").arg(seed * 100000 + i);
        c.court = QStringLiteral("Арбитражный суд города Москвы");
        c.title = QStringLiteral("О взыскании задолженности по договору поставки № %1").arg(i);
        c.judge = QStringLiteral("Иванова Мария Петровна");
        c.plaintiff = QStringLiteral("ООО «Ромашка»");
        c.defendant = QStringLiteral("АО «Северные линии»");
        c.others = QStringLiteral("ИФНС России № 5 по г. Москве");
        c.notes = QStringLiteral("Позвонить клиенту до заседания; подготовить отзыв");
        // Past and coming hearings, some without a time of day, some postponed.
        for (int h = 0; h < 3; ++h) {
            Hearing hearing = Hearing::create(
                base.addDays((i + seed) % 400 - 100 + h * 14).addSecs(3600 * (i % 8)), (i + h) % 5 != 0);
            hearing.room = QStringLiteral("зал № %1").arg(h + 3);
            hearing.kind = QStringLiteral("Определение о назначении");
            hearing.postponed = (i + h) % 7 == 0;
            c.hearings.append(hearing);
        }
        CaseAttachment att;
        att.id = QUuid::createUuid();
        att.name = QStringLiteral("Определение");
        att.file = QStringLiteral("%1.pdf").arg(att.id.toString(QUuid::WithoutBraces));
        att.actType = QStringLiteral("Определение");
        att.added = base;
        c.attachments.append(att);
        c.archived = i % 10 == 0;
        cases.append(c);
    }
    return cases;
}

QList<SavedProfile> fiveProfiles()
{
    QList<SavedProfile> out;
    for (int p = 0; p < 5; ++p)
        out.append(
            {QStringLiteral("https://server%1.example:8787").arg(p), QStringLiteral("user%1@x.ru").arg(p)});
    return out;
}

void BM_OpenWorkspace10000(benchmark::State &state)
{
    Profiles::write({});
    CaseStore::write(makeCases(0), QStringLiteral("cases.json"));
    Notifier notifier;
    qsizetype opened = 0;
    for (auto _ : state) {
        WorkspaceManager manager(&notifier);
        opened = manager.workspace(QStringLiteral("local"))->store().cases().size();
    }
    if (opened != count)
        state.SkipWithError("the cases did not load");
}
BENCHMARK(BM_OpenWorkspace10000)->Unit(benchmark::kMillisecond);

struct FiveProfiles
{
    FiveProfiles()
    {
        Profiles::write(fiveProfiles());
        CaseStore::write({}, QStringLiteral("cases.json"));
        int seed = 1;
        for (const SavedProfile &p : fiveProfiles())
            CaseStore::write(makeCases(seed++), p.file());
    }
};

// One reminder pass as the debounced job runs it: the main thread hands the open lists to a worker, which
// reads the files of the profiles that are not open and builds the reminders; the main thread puts them in
// place. Returns the main thread's share (the call) and the whole pass (until the reminders are in place).
struct PassTimes
{
    double mainSeconds = 0;
    double totalSeconds = 0;
};
PassTimes runPass(WorkspaceManager &manager)
{
    QEventLoop loop;
    QObject::connect(&manager, &WorkspaceManager::notificationsScheduled, &loop, &QEventLoop::quit);
    QElapsedTimer clock;
    clock.start();
    manager.runNotificationPass();
    PassTimes t;
    t.mainSeconds = double(clock.nsecsElapsed()) / 1e9;
    loop.exec();
    t.totalSeconds = double(clock.nsecsElapsed()) / 1e9;
    return t;
}

long residentKb()
{
    QFile f(QStringLiteral("/proc/self/statm"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    return f.readAll().split(' ').value(1).toLong() * (sysconf(_SC_PAGESIZE) / 1024);
}

// The first pass of a manager reads and decodes the five files (on the worker). Timed: the main thread's
// share; "total_ms": until the reminders are in place; "grown_MB": resident memory from before the manager
// to after its first pass, "held_MB": what the manager gives back when it goes (freed memory given back to
// the system before each reading); "kept_hearings": the hearings kept of the five files.
void BM_ReminderPassFirst5x10000(benchmark::State &state)
{
    FiveProfiles files;
    Notifier notifier;
    double total = 0;
    double grownMb = 0;
    double heldMb = 0;
    qsizetype hearings = 0;
    for (auto _ : state) {
        malloc_trim(0);
        const long before = residentKb();
        auto manager = std::make_unique<WorkspaceManager>(&notifier);
        const PassTimes t = runPass(*manager);
        state.SetIterationTime(t.mainSeconds);
        total += t.totalSeconds;
        hearings = manager->reminderCases().keptHearingCount();
        malloc_trim(0);
        const long after = residentKb();
        grownMb += double(after - before) / 1024;
        manager.reset();
        malloc_trim(0);
        heldMb += double(after - residentKb()) / 1024;
    }
    state.counters["total_ms"] = benchmark::Counter(total * 1000, benchmark::Counter::kAvgIterations);
    state.counters["grown_MB"] = benchmark::Counter(grownMb, benchmark::Counter::kAvgIterations);
    state.counters["held_MB"] = benchmark::Counter(heldMb, benchmark::Counter::kAvgIterations);
    state.counters["kept_hearings"] = double(hearings);
    if (notifier.pending().size() != HearingReminders::maxPerPass)
        state.SkipWithError("unexpected pass");
}
BENCHMARK(BM_ReminderPassFirst5x10000)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

// Later passes find the five files unchanged.
void BM_ReminderPassAgain5x10000(benchmark::State &state)
{
    FiveProfiles files;
    Notifier notifier;
    WorkspaceManager manager(&notifier);
    runPass(manager);
    double total = 0;
    for (auto _ : state) {
        const PassTimes t = runPass(manager);
        state.SetIterationTime(t.mainSeconds);
        total += t.totalSeconds;
    }
    state.counters["total_ms"] = benchmark::Counter(total * 1000, benchmark::Counter::kAvgIterations);
    if (notifier.pending().size() != HearingReminders::maxPerPass)
        state.SkipWithError("unexpected pass");
}
BENCHMARK(BM_ReminderPassAgain5x10000)->Unit(benchmark::kMillisecond)->UseManualTime();

// Building the reminders from the 50,000 cases in memory, without reading anything.
void BM_BuildReminders5x10000(benchmark::State &state)
{
    QList<CourtCase> all;
    for (int seed = 1; seed <= 5; ++seed)
        all += makeCases(seed);
    for (auto _ : state)
        benchmark::DoNotOptimize(HearingReminders::requests(all, Clock::now(), Clock::timeZone(), Lang::ru));
}
BENCHMARK(BM_BuildReminders5x10000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    // Everything the stores and settings touch goes to a throw-away home.
    QTemporaryDir home;
    qputenv("HOME", QFile::encodeName(home.path()));
    qputenv("XDG_DATA_HOME", QFile::encodeName(home.path() + QStringLiteral("/data")));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.path() + QStringLiteral("/config")));
    QCoreApplication app(argc, argv);
    Clock::setNow(base);
    Clock::setTimeZone(QTimeZone("Europe/Moscow"));
    Langs::setCurrent(Lang::ru);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
