// Finding the case of an act's number among 50,000 cases: the first lookup of a window (every stored number
// normalised), the first lookup after the list changed (the numbers already known are not normalised again)
// and a lookup while the list is unchanged.
#include "BenchCases.h"
#include "CaseNumberIndex.h"

#include <benchmark/benchmark.h>

namespace {

constexpr int kCases = 50'000;

const QList<CourtCase> &cases()
{
    static const QList<CourtCase> list = BenchCases::make(kCases);
    return list;
}

// Typed as a person would: Latin A, an en dash and a suffix after the year.
const QString kAct = QStringLiteral("A40\u201335000/2024-12");

void BM_FirstLookup50000(benchmark::State &state)
{
    for (auto _ : state) {
        CaseNumberIndex index;
        benchmark::DoNotOptimize(index.find(cases(), kAct));
    }
}
BENCHMARK(BM_FirstLookup50000)->Unit(benchmark::kMillisecond);

void BM_LookupAfterChange50000(benchmark::State &state)
{
    CaseNumberIndex index;
    if (index.find(cases(), kAct).count != 1)
        state.SkipWithError("the act's case is not found");
    for (auto _ : state) {
        index.invalidate();
        benchmark::DoNotOptimize(index.find(cases(), kAct));
    }
}
BENCHMARK(BM_LookupAfterChange50000)->Unit(benchmark::kMillisecond);

void BM_LookupUnchanged50000(benchmark::State &state)
{
    CaseNumberIndex index;
    index.find(cases(), kAct);
    for (auto _ : state)
        benchmark::DoNotOptimize(index.find(cases(), kAct));
}
BENCHMARK(BM_LookupUnchanged50000)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
