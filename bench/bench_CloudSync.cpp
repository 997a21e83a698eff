// What the sync engine runs on the main thread for 10,000 cases: recording one edit (on every change of the
// store) and merging a fetched list (every 30 s), beside decoding the same server answer, which bounds both.
// The poll's own reading of the answer runs on a worker: for it "CPU" is the main thread's time and "Time"
// the wall time until the answer is read, for an unchanged answer (every 30 s while nothing changes) and a
// changed one.
#include "BenchCases.h"
#include "CaseMerge.h"
#include "CaseQueue.h"
#include "RecordCoder.h"
#include "ServerCaseList.h"

#include <QCoreApplication>
#include <QCoroTask>
#include <QHash>
#include <QTemporaryDir>
#include <QTimeZone>
#include <benchmark/benchmark.h>

namespace {

constexpr int count = 10000;

const QList<CourtCase> &local()
{
    static const QList<CourtCase> list = BenchCases::make(count);
    return list;
}

// The server's list: the same cases in another order, one in a hundred edited elsewhere, a hundred new ones.
const QList<CourtCase> &server()
{
    static const QList<CourtCase> list = [] {
        QList<CourtCase> out = local();
        std::reverse(out.begin(), out.end());
        for (int i = 0; i < out.size(); i += 100)
            out[i].notes += QStringLiteral(" (edited elsewhere)");
        const QList<CourtCase> extra = BenchCases::make(count).mid(0, 100);
        out.append(extra);
        return out;
    }();
    return list;
}

// What the server sends for its case list: {"cases": [...]}, compact.
const QByteArray &answer()
{
    static const QByteArray bytes = [] {
        JsonWriter w(JsonWriter::Style::Compact);
        w.beginObject();
        w.key(QLatin1StringView("cases"));
        RecordCoder::writeCases(w, server());
        w.endObject();
        return w.take();
    }();
    return bytes;
}

void decodeServerAnswer(benchmark::State &state)
{
    for (auto _ : state) {
        JsonReader r;
        const QJsonValue doc = RecordCoder::parse(r, answer());
        QList<CourtCase> cases = RecordCoder::readCases(
            r, r.object(doc, QLatin1StringView("answer")).value(QLatin1StringView("cases")));
        benchmark::DoNotOptimize(cases);
    }
    state.SetBytesProcessed(state.iterations() * answer().size());
}

// The poll of an unchanged list: the answer is recognised by its digest on a worker, not decoded or merged.
void pollUnchanged(benchmark::State &state)
{
    const QByteArray known = ServerCaseList::readHere(answer()).value().digest;
    for (auto _ : state) {
        const auto read = QCoro::waitFor(ServerCaseList::read(answer(), known));
        if (!read || !read->unchanged)
            state.SkipWithError("the unchanged answer was not recognised");
    }
}

// The poll of a changed list: decoded on a worker; the merge that follows is mergeFetched.
void pollChanged(benchmark::State &state)
{
    for (auto _ : state) {
        const auto read = QCoro::waitFor(ServerCaseList::read(answer(), QByteArray()));
        if (!read || read->cases.size() != server().size())
            state.SkipWithError("the answer was not decoded");
    }
}

// One edit of one case in the middle of the list, as the case card makes on every keystroke.
void changedOneEdit(benchmark::State &state)
{
    QList<CourtCase> after = local();
    after[count / 2].notes += QStringLiteral("!");
    for (auto _ : state) {
        state.PauseTiming();
        CaseQueue queue(QStringLiteral("bench|a@b.example"));
        state.ResumeTiming();
        benchmark::DoNotOptimize(queue.record(local(), after));
    }
}

// The merge of the server's list with ten uploads pending, and the comparison that decides whether to write.
void mergeFetched(benchmark::State &state)
{
    QSet<QUuid> pendingPut;
    for (int i = 0; i < 10; ++i)
        pendingPut.insert(local().at(i * 997).id);
    const QSet<QUuid> pendingDelete{local().at(5).id};
    for (auto _ : state) {
        QList<CourtCase> merged = CaseMerge::merge(local(), server(), pendingPut, pendingDelete);
        const bool same = merged == local();
        benchmark::DoNotOptimize(merged);
        benchmark::DoNotOptimize(same);
    }
}

// A fetched 10,000-case answer against 100 queued edits, as a sync pass handles it: each queued case's
// server copy checked against the version its edit started from, the fifty changed on both sides joined
// field by field, then the whole list merged and compared with the store's.
void mergeQueuedEdits(benchmark::State &state)
{
    QList<CourtCase> edited = local();
    QList<CourtCase> remote = local();
    QHash<QUuid, CourtCase> bases;
    QSet<QUuid> pendingPut;
    for (int i = 0; i < 100; ++i) {
        const int at = i * (count / 100);
        bases.insert(local().at(at).id, local().at(at));
        pendingPut.insert(local().at(at).id);
        edited[at].notes += QStringLiteral(" (edited here)");
        edited[at].updated = edited[at].updated.addSecs(60);
        if (i % 2 == 0) {
            remote[at].title += QStringLiteral(" (edited elsewhere)");
            remote[at].updated = remote[at].updated.addSecs(30);
        }
    }
    for (auto _ : state) {
        QHash<QUuid, const CourtCase *> onServer;
        onServer.reserve(remote.size());
        for (const CourtCase &c : remote)
            onServer.insert(c.id, &c);
        QList<CourtCase> list = edited;
        int joined = 0;
        for (CourtCase &c : list) {
            if (!pendingPut.contains(c.id))
                continue;
            const CourtCase *current = onServer.value(c.id);
            const auto base = bases.constFind(c.id);
            if (!current || CaseMerge::sameContent(*current, *base))
                continue;
            c = CaseMerge::threeWay(*base, c, *current, c.updated, current->updated).merged;
            ++joined;
        }
        QList<CourtCase> merged = CaseMerge::merge(list, remote, pendingPut, {});
        const bool same = merged == edited;
        benchmark::DoNotOptimize(merged);
        benchmark::DoNotOptimize(same);
        benchmark::DoNotOptimize(joined);
    }
}

} // namespace

BENCHMARK(decodeServerAnswer)->Unit(benchmark::kMillisecond);
BENCHMARK(pollUnchanged)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(pollChanged)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(changedOneEdit)->Unit(benchmark::kMillisecond);
BENCHMARK(mergeFetched)->Unit(benchmark::kMillisecond);
BENCHMARK(mergeQueuedEdits)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    // The queue reads the application settings: keep them away from the user's.
    QTemporaryDir home;
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.path()));
    QCoreApplication app(argc, argv); // the reads hand their answers back through the event loop
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
