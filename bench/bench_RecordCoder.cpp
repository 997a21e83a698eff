// Decoding and encoding a case file of 10,000 realistic cases, beside the bare JSON parse and write of the
// same bytes, which bound what our coder can reach; and the store's load of that file from the disk. The
// decodes run on several threads: their CPU time is the whole process's.
#include "BenchCases.h"
#include "BenchHome.h"
#include "CaseStore.h"
#include "RecordCoder.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <memory>

namespace {

const QList<CourtCase> &cases()
{
    static const QList<CourtCase> list = BenchCases::make(10000);
    return list;
}

const QByteArray &file()
{
    static const QByteArray bytes = RecordCoder::encodeCases(cases());
    return bytes;
}

void decodeCases(benchmark::State &state)
{
    for (auto _ : state) {
        auto decoded = RecordCoder::decodeCases(file());
        benchmark::DoNotOptimize(decoded);
    }
    state.SetBytesProcessed(state.iterations() * file().size());
}

// The file as the store reads it at start-up, its pages in the system's cache as after a save. The list is
// freed outside the timing: the store hands it over before.
void loadCaseFile(benchmark::State &state)
{
    const QString name = QStringLiteral("cases.json");
    if (!CaseStore::write(cases(), name)) {
        state.SkipWithError("could not write the case file");
        return;
    }
    for (auto _ : state) {
        auto store = std::make_unique<CaseStore>(name, CaseStore::Opening::now);
        if (store->cases().size() != cases().size()) {
            state.SkipWithError("the file did not load");
            break;
        }
        state.PauseTiming();
        store.reset();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(state.iterations() * file().size());
}

void bareJsonParse(benchmark::State &state)
{
    for (auto _ : state) {
        QJsonDocument doc = QJsonDocument::fromJson(file());
        benchmark::DoNotOptimize(doc);
    }
    state.SetBytesProcessed(state.iterations() * file().size());
}

void encodeCases(benchmark::State &state)
{
    for (auto _ : state) {
        QByteArray bytes = RecordCoder::encodeCases(cases());
        benchmark::DoNotOptimize(bytes);
    }
    state.SetBytesProcessed(state.iterations() * file().size());
}

void bareJsonWrite(benchmark::State &state)
{
    const QJsonDocument doc = QJsonDocument::fromJson(file());
    for (auto _ : state) {
        QByteArray bytes = doc.toJson(QJsonDocument::Indented);
        benchmark::DoNotOptimize(bytes);
    }
    state.SetBytesProcessed(state.iterations() * file().size());
}

} // namespace

BENCHMARK(decodeCases)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();
BENCHMARK(loadCaseFile)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();
BENCHMARK(bareJsonParse)->Unit(benchmark::kMillisecond);
BENCHMARK(encodeCases)->Unit(benchmark::kMillisecond);
BENCHMARK(bareJsonWrite)->Unit(benchmark::kMillisecond);
int main(int argc, char **argv)
{
    const QTemporaryDir home;
    BenchHome::use(home);
    QCoreApplication app(argc, argv); // the stores live on the application's main thread
    file();                           // build the fixture before anything is timed
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
}
namespace {
void readRecordsOnly(benchmark::State &state)
{
    const QJsonDocument doc = QJsonDocument::fromJson(file());
    const QJsonValue arr = doc.array();
    for (auto _ : state) {
        JsonReader r;
        auto cases = RecordCoder::readCases(r, arr);
        benchmark::DoNotOptimize(cases);
    }
}
} // namespace
BENCHMARK(readRecordsOnly)->Unit(benchmark::kMillisecond);
