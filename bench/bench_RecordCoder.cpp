// Decoding and encoding a case file of 10,000 realistic cases, beside the bare JSON parse and write of the
// same bytes, which bound what our coder can reach.
#include "RecordCoder.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <benchmark/benchmark.h>

namespace {

QList<CourtCase> makeCases(int count)
{
    QList<CourtCase> cases;
    cases.reserve(count);
    const QDateTime base(QDate(2025, 1, 10), QTime(9, 0), Qt::UTC);
    for (int i = 0; i < count; ++i) {
        CourtCase c = CourtCase::blank();
        c.created = base.addSecs(i * 60);
        c.updated = c.created.addDays(3);
        c.number = QStringLiteral("А40-%1/2024").arg(10000 + i);
        c.court = QStringLiteral("Арбитражный суд города Москвы");
        c.title = QStringLiteral("О взыскании задолженности по договору поставки № %1").arg(i);
        c.judge = QStringLiteral("Иванова Мария Петровна");
        c.plaintiff = QStringLiteral("ООО «Ромашка»");
        c.defendant = QStringLiteral("АО «Северные линии»");
        c.others = QStringLiteral("ИФНС России № 5 по г. Москве");
        c.notes = QStringLiteral("Позвонить клиенту до заседания; подготовить отзыв");
        for (int h = 0; h < 3; ++h) {
            Hearing hearing = Hearing::create(base.addDays(i % 200 + h * 14));
            hearing.room = QStringLiteral("зал № %1").arg(h + 3);
            hearing.kind = QStringLiteral("Определение о назначении");
            c.hearings.append(hearing);
        }
        for (int a = 0; a < 2; ++a) {
            CaseAttachment att;
            att.id = QUuid::createUuid();
            att.name = QStringLiteral("Определение от %1").arg(a + 1);
            att.file = QStringLiteral("%1.pdf").arg(att.id.toString(QUuid::WithoutBraces));
            att.link = QStringLiteral("https://kad.example/Document/Pdf/%1").arg(i);
            att.actType = QStringLiteral("Определение");
            att.actDate = base.addDays(a);
            att.added = base.addDays(a + 1);
            c.attachments.append(att);
        }
        cases.append(c);
    }
    return cases;
}

const QList<CourtCase> &cases()
{
    static const QList<CourtCase> list = makeCases(10000);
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
}
BENCHMARK(readRecordsOnly)->Unit(benchmark::kMillisecond);
