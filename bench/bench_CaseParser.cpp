/*
 * Times CaseParser::parse on single court acts, on the same acts joined into long texts, and on
 * repeated claim phrases that strain its patterns, then the fetching of one pattern by one and by
 * eight threads. The acts are read from disk once and kept for the whole run. Runs on long or
 * repeated text also report how many pattern searches were abandoned per parse, since a short time
 * may only mean that searches were given up.
 */
#include "CaseParser.h"
#include "PatternCache.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <benchmark/benchmark.h>

namespace {

QStringList corpus()
{
    static const QStringList acts = [] {
        QStringList texts;
        // The path is fixed when this is compiled, so the source tree must still be there when the
        // benchmark runs.
        const QDir dir(QFileInfo(QStringLiteral(__FILE__)).absolutePath() + u"/../tests/fixtures/acts"_qs);
        // Sorting by name keeps the joined text, and where it is cut, the same between runs.
        for (const QString &name : dir.entryList({u"*.txt"_qs}, QDir::Files, QDir::Name)) {
            QFile f(dir.filePath(name));
            if (f.open(QIODevice::ReadOnly))
                texts.append(QString::fromUtf8(f.readAll()));
        }
        return texts;
    }();
    return acts;
}

// Real acts one after another up to the wanted size (a long judgment, a bundle of scanned pages).
QString actsOfSize(qsizetype units)
{
    const QString all = corpus().join(u'\n');
    QString text;
    // With no acts the result is an empty string, not a run of newlines.
    while (!all.isEmpty() && text.size() < units)
        text += all + u'\n';
    return text.left(units);
}

// The unit must not be empty or the loop never ends. A 24-character unit asked for 2,000 is added
// 84 times (2,016) and cut back.
QString repeatedOfSize(const QString &unit, qsizetype units)
{
    QString text;
    while (text.size() < units)
        text += unit;
    return text.left(units);
}

// Call it after the timed loop, with the count read just before it: 40 before, 100 after and 20
// iterations give 3 per parse.
void reportAbandoned(benchmark::State &state, qint64 before)
{
    state.counters["abandoned/parse"] = benchmark::Counter(
        double(PatternCache::abandonedSearches() - before) / double(std::max<qint64>(state.iterations(), 1)));
}

void BM_ParseCorpusAct(benchmark::State &state)
{
    const QStringList acts = corpus();
    qsizetype i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(CaseParser::parse(acts.at(i)));
        i = (i + 1) % acts.size();
    }
}
BENCHMARK(BM_ParseCorpusAct)->Unit(benchmark::kMicrosecond);

void BM_ParseLongText(benchmark::State &state)
{
    const QString text = actsOfSize(state.range(0));
    const qint64 before = PatternCache::abandonedSearches();
    for (auto _ : state)
        benchmark::DoNotOptimize(CaseParser::parse(text));
    // A QChar takes two bytes, so 30,000 characters count as 60,000 bytes.
    state.SetBytesProcessed(state.iterations() * text.size() * 2);
    reportAbandoned(state, before);
}
BENCHMARK(BM_ParseLongText)->Arg(30'000)->Arg(300'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond);

// Unlucky text: claim phrases with nothing that ends a subject, where some patterns backtrack for minutes
// without the step limit.
void BM_ParseRunawayClaims(benchmark::State &state)
{
    const QString text = repeatedOfSize(u"по иску ааа к ббб о ввв "_qs, state.range(0));
    const qint64 before = PatternCache::abandonedSearches();
    for (auto _ : state)
        benchmark::DoNotOptimize(CaseParser::parse(text));
    reportAbandoned(state, before);
}
BENCHMARK(BM_ParseRunawayClaims)->Arg(2'000)->Arg(10'000)->Arg(30'000)->Unit(benchmark::kMillisecond);

// A court's list of hearings: many claims in a row, no sentence ends.
void BM_ParseHearingList(benchmark::State &state)
{
    const QString text = repeatedOfSize(
        u"2-1234/2024 по иску Брумова А.Б. к ООО «Кедр» о взыскании задолженности по договору займа 10:00 зал 5 "_qs,
        state.range(0));
    const qint64 before = PatternCache::abandonedSearches();
    for (auto _ : state)
        benchmark::DoNotOptimize(CaseParser::parse(text));
    reportAbandoned(state, before);
}
BENCHMARK(BM_ParseHearingList)->Arg(5'000)->Arg(20'000)->Arg(60'000)->Unit(benchmark::kMillisecond);

void BM_PatternFromCache(benchmark::State &state)
{
    // Takes Cyrillic or Latin A: A40-123/2024 gives A40, 123 and 2024. A letter or digit just
    // before the A rules the match out.
    const QString pattern = u"(?<![\\p{L}\\d])([АA]\\d{2,3})\\s*[-–—]\\s*(\\d{1,8})\\s*/\\s*(\\d{2,4})"_qs;
    for (auto _ : state)
        benchmark::DoNotOptimize(CaseParser::re(pattern));
}
BENCHMARK(BM_PatternFromCache)->Threads(1)->Threads(8);

} // namespace

BENCHMARK_MAIN();
