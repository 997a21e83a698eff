// Saving a case list of 10,000 cases through the store, beside writing the same bytes with QSaveFile alone
// (what an atomic write costs at least), and the upcoming-hearings query over five case files. The edit
// benchmarks wait for the store's writer, so they time the whole save, not just the hand-over.
#include "AppPaths.h"
#include "BenchCases.h"
#include "CaseFiles.h"
#include "CaseStore.h"
#include "Clock.h"
#include "FileStore.h"
#include "RecordCoder.h"
#include "Settings.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QSaveFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string_view>

namespace {

// Some hearings postponed and some cases archived, as in a practice's real list.
const BenchCases::Shape kShape{.postponedAndArchived = true};

// One case edited, as every change in the interface does: the list is assigned, saved and reported.
void BM_StoreEditSave10000(benchmark::State &state)
{
    CaseStore store(QStringLiteral("cases.json"));
    store.replaceQuietly(BenchCases::make(10000, kShape));
    int n = 0;
    for (auto _ : state) {
        CourtCase c = store.cases().at(n % 10000);
        c.notes = QStringLiteral("Правка %1").arg(++n);
        store.upsert(c);
        store.flush();
    }
    state.SetBytesProcessed(state.iterations() * QFileInfo(store.filePath()).size());
}
BENCHMARK(BM_StoreEditSave10000)->Unit(benchmark::kMillisecond);

// A save with nothing changed (the settings window saves so).
void BM_StoreSave10000(benchmark::State &state)
{
    CaseStore store(QStringLiteral("cases.json"));
    store.replaceQuietly(BenchCases::make(10000, kShape));
    for (auto _ : state)
        store.save();
    state.SetBytesProcessed(state.iterations() * QFileInfo(store.filePath()).size());
}
BENCHMARK(BM_StoreSave10000)->Unit(benchmark::kMillisecond);

// The first save of a store: every case encoded.
void BM_FirstSave10000(benchmark::State &state)
{
    const QList<CourtCase> cases = BenchCases::make(10000, kShape);
    const QString path = AppPaths::container() + QStringLiteral("/first.json");
    for (auto _ : state) {
        if (!FileStore::writeAtomically(path, RecordCoder::encodeCases(cases)))
            state.SkipWithError("write failed");
    }
    state.SetBytesProcessed(state.iterations() * QFileInfo(path).size());
}
BENCHMARK(BM_FirstSave10000)->Unit(benchmark::kMillisecond);

void BM_SaveFileOnly10000(benchmark::State &state)
{
    const QByteArray bytes = RecordCoder::encodeCases(BenchCases::make(10000, kShape));
    const QString path = AppPaths::container() + QStringLiteral("/bytes.json");
    for (auto _ : state) {
        QSaveFile f(path);
        if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.commit())
            state.SkipWithError("write failed");
    }
    state.SetBytesProcessed(state.iterations() * bytes.size());
}
BENCHMARK(BM_SaveFileOnly10000)->Unit(benchmark::kMillisecond);

// The two in turn, so that both see the same disk and load: an edit until its file is written, over the bare
// QSaveFile write of the very bytes the store wrote ("ratio" counter; the target is 1.5 at most), and the
// part of the edit the main thread waits for ("main_ms": the list is handed to the writer, which encodes and
// writes on its own thread). Run again with the storage root on tmpfs (--tmpfs), the ratio is the CPU's
// alone.
void BM_EditSaveOverSaveFile(benchmark::State &state)
{
    CaseStore store(QStringLiteral("cases.json"));
    store.replaceQuietly(BenchCases::make(10000, kShape));
    store.flush();
    const QString path = AppPaths::container() + QStringLiteral("/bytes.json");
    double mainSeconds = 0, storeSeconds = 0, fileSeconds = 0;
    int n = 0;
    for (auto _ : state) {
        CourtCase c = store.cases().at(n % 10000);
        c.notes = QStringLiteral("Правка %1").arg(++n);
        QElapsedTimer timer;
        timer.start();
        store.upsert(c);
        mainSeconds += timer.nsecsElapsed() / 1e9;
        store.flush();
        storeSeconds += timer.nsecsElapsed() / 1e9;

        state.PauseTiming();
        const QByteArray bytes = RecordCoder::encodeCases(store.cases());
        state.ResumeTiming();
        timer.restart();
        QSaveFile f(path);
        if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.commit())
            state.SkipWithError("write failed");
        fileSeconds += timer.nsecsElapsed() / 1e9;
    }
    state.counters["main_ms"] = benchmark::Counter(mainSeconds * 1000 / n);
    state.counters["store_ms"] = benchmark::Counter(storeSeconds * 1000 / n);
    state.counters["savefile_ms"] = benchmark::Counter(fileSeconds * 1000 / n);
    state.counters["ratio"] = benchmark::Counter(storeSeconds / fileSeconds);
}
BENCHMARK(BM_EditSaveOverSaveFile)->Unit(benchmark::kMillisecond)->MinTime(3);

void BM_AllUpcoming5x2000(benchmark::State &state)
{
    QStringList files;
    for (int f = 0; f < 5; ++f) {
        const QString name = f == 0 ? QStringLiteral("cases.json") : QStringLiteral("cases_p%1.json").arg(f);
        CaseStore::write(BenchCases::make(2000, {.seed = f, .postponedAndArchived = true}), name);
        files.append(name);
    }
    CaseFiles::setAllFiles(files);
    qsizetype found = 0;
    for (auto _ : state) {
        const QList<UpcomingHearing> next = CaseFiles::allUpcoming(4);
        found = next.size();
        benchmark::DoNotOptimize(next);
    }
    if (found != 4)
        state.SkipWithError("expected four hearings");
}
BENCHMARK(BM_AllUpcoming5x2000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    // Everything the stores touch goes to a throw-away home; with --tmpfs, one in memory (/dev/shm), where a
    // write costs the CPU alone.
    const bool tmpfs = argc > 1 && std::string_view(argv[1]) == "--tmpfs";
    const QTemporaryDir home =
        tmpfs ? QTemporaryDir(QStringLiteral("/dev/shm/bench_Stores-XXXXXX")) : QTemporaryDir();
    qputenv("HOME", QFile::encodeName(home.path()));
    qputenv("XDG_DATA_HOME", QFile::encodeName(home.path() + QStringLiteral("/data")));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.path() + QStringLiteral("/config")));
    QCoreApplication app(argc, argv); // the widget reload signal needs one
    Clock::setNow(QDateTime(QDate(2025, 3, 1), QTime(9, 0), Qt::UTC));
    if (tmpfs) {
        // Only the comparison, on the in-memory root.
        const char *filter = "--benchmark_filter=BM_EditSaveOverSaveFile";
        char *args[] = {argv[0], const_cast<char *>(filter)};
        int count = 2;
        benchmark::Initialize(&count, args);
        benchmark::RunSpecifiedBenchmarks();
        benchmark::Shutdown();
        return 0;
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The same comparison with the root in memory: what is left of the ratio is the store's own CPU.
    if (QFileInfo(QStringLiteral("/dev/shm")).isWritable()) {
        std::printf("\nOn tmpfs (/dev/shm), CPU only:\n");
        std::fflush(stdout);
        QProcess::execute(QCoreApplication::applicationFilePath(), {QStringLiteral("--tmpfs")});
    }
    return 0;
}
