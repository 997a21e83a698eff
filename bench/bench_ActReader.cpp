// The act reader beside the command-line tools doing the same work: the text layer of a 20-page PDF against
// pdftotext, and the recognition of one scanned page (Russian, English and Armenian) against the tesseract
// command with the same languages. Each external run includes its start-up, as it would for the application.
#include "ActReader.h"
#include "OcrEngine.h"

#include <QBuffer>
#include <QFile>
#include <QGuiApplication>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

const QString page = QStringLiteral(
    "ОПРЕДЕЛЕНИЕ\nо назначении дела к судебному разбирательству\nДело № А40-12345/2024\n"
    "г. Москва 12 марта 2024 года\nАрбитражный суд города Москвы в составе судьи Иванова И. И., рассмотрев в "
    "открытом судебном заседании исковое заявление ООО «Кедр» к АО «Берёза» о взыскании 100 000 руб. "
    "задолженности по договору поставки № 15 от 01.02.2023, руководствуясь статьями 133, 135, 136 АПК РФ,\n"
    "ОПРЕДЕЛИЛ:\nназначить дело к судебному разбирательству на 15 апреля 2024 года в 10 час. 30 мин. в "
    "помещении суда по адресу: г. Москва, ул. Большая Тульская, д. 17, зал № 5012.\n"
    "Վարչական գործ թիվ ՎԴ/1234/05/24. Դատական նիստը նշանակել 2024 թվականի ապրիլի 15-ին։\n");

struct Files
{
    QTemporaryDir dir;
    QString pdf;
    QString scan;
};

Files &files()
{
    static Files f = [] {
        Files out;
        out.pdf = out.dir.filePath(QStringLiteral("act20.pdf"));
        QPdfWriter writer(out.pdf);
        writer.setPageSize(QPageSize(QPageSize::A4));
        writer.setResolution(300);
        QPainter painter(&writer);
        QFont font(QStringLiteral("DejaVu Serif"));
        font.setPointSize(11);
        painter.setFont(font);
        const QRect area = painter.viewport().adjusted(150, 150, -150, -150);
        for (int i = 0; i < 20; ++i) {
            if (i > 0)
                writer.newPage();
            painter.drawText(area, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap,
                             QStringLiteral("Страница %1\n").arg(i + 1) + page + page + page);
        }
        painter.end();

        // One A4 page as a scanner at 180 dpi delivers it.
        QImage scan(1488, 2105, QImage::Format_Grayscale8);
        scan.fill(255);
        QPainter p(&scan);
        QFont scanFont(QStringLiteral("DejaVu Serif"));
        scanFont.setPixelSize(27);
        p.setFont(scanFont);
        p.setPen(Qt::black);
        p.drawText(QRect(120, 120, 1248, 1865), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, page + page);
        p.end();
        const int dotsPerMeter = int(180 / 0.0254);
        scan.setDotsPerMeterX(dotsPerMeter);
        scan.setDotsPerMeterY(dotsPerMeter);
        out.scan = out.dir.filePath(QStringLiteral("scan.png"));
        scan.save(out.scan);
        return out;
    }();
    return f;
}

QByteArray runTool(const QString &program, const QStringList &arguments, bool singleThread = false)
{
    QProcess process;
    process.setStandardErrorFile(QProcess::nullDevice());
    if (singleThread) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("OMP_THREAD_LIMIT"), QStringLiteral("1"));
        process.setProcessEnvironment(environment);
    }
    process.start(program, arguments);
    process.waitForFinished(120000);
    return process.readAllStandardOutput();
}

void BM_PdfTextLayer_Ours(benchmark::State &state)
{
    const QString path = files().pdf;
    qsizetype characters = 0;
    for (auto _ : state) {
        const ActResult result = ActReader::text(path);
        if (!result.ok())
            state.SkipWithError("no text layer");
        characters = result.text.size();
        benchmark::DoNotOptimize(characters);
    }
    state.counters["chars"] = double(characters);
}

void BM_PdfTextLayer_Pdftotext(benchmark::State &state)
{
    const QString tool = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    if (tool.isEmpty()) {
        state.SkipWithError("pdftotext is not installed");
        return;
    }
    const QString path = files().pdf;
    qsizetype bytes = 0;
    for (auto _ : state) {
        bytes = runTool(tool, {path, QStringLiteral("-")}).size();
        benchmark::DoNotOptimize(bytes);
    }
    state.counters["bytes"] = double(bytes);
}

void BM_ScannedPage_Ours(benchmark::State &state)
{
    const QString path = files().scan;
    ActReader::text(path); // the recognisers load their models once per worker thread
    qsizetype characters = 0;
    for (auto _ : state) {
        const ActResult result = ActReader::text(path);
        if (!result.ok())
            state.SkipWithError("nothing recognised");
        characters = result.text.size();
        benchmark::DoNotOptimize(characters);
    }
    state.counters["chars"] = double(characters);
}

// The command as installed (OpenMP on), or held to one thread as our recognisers are.
void BM_ScannedPage_TesseractCommand(benchmark::State &state)
{
    const bool singleThread = state.range(0) != 0;
    const QString tool = QStandardPaths::findExecutable(QStringLiteral("tesseract"));
    if (tool.isEmpty()) {
        state.SkipWithError("tesseract is not installed");
        return;
    }
    const QString path = files().scan;
    const QString languages = OcrEngine::preferredLanguages().join(u'+');
    qsizetype bytes = 0;
    for (auto _ : state) {
        bytes = runTool(tool, {path, QStringLiteral("stdout"), QStringLiteral("-l"), languages}, singleThread)
                    .size();
        benchmark::DoNotOptimize(bytes);
    }
    state.counters["bytes"] = double(bytes);
}

} // namespace

BENCHMARK(BM_PdfTextLayer_Ours)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PdfTextLayer_Pdftotext)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ScannedPage_Ours)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(5.0);
BENCHMARK(BM_ScannedPage_TesseractCommand)
    ->ArgName("oneThread")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(5.0);

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv); // fonts for the fixtures
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
