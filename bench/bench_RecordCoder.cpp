// Decoding and encoding a case file of 10,000 realistic cases, beside the bare JSON parse and write of the
// same bytes, which bound what our coder can reach.
#include "BenchCases.h"
#include "RecordCoder.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <benchmark/benchmark.h>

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

BENCHMARK(decodeCases)->Unit(benchmark::kMillisecond);
BENCHMARK(bareJsonParse)->Unit(benchmark::kMillisecond);
BENCHMARK(encodeCases)->Unit(benchmark::kMillisecond);
BENCHMARK(bareJsonWrite)->Unit(benchmark::kMillisecond);
int main(int argc, char **argv)
{
    file(); // build the fixture before anything is timed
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
