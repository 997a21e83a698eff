// The act reader beside the command-line tools doing the same work: the text layer of a 20-page PDF against
// pdftotext, the recognition of one scanned page (Russian, English and Armenian) against the tesseract
// command with the same languages, and a 20-page PDF of one typed and 19 scanned pages against the command
// run on the 19 page images with as many threads as our recognisers, and a 6-page scan against six commands
// side by side, one per page. Each external run includes its start-up, as it would for the application. Web
// pages: a 5 MB court page with and without 300 <header> elements, and 1 MB pages of unclosed or repeated
// markup against an ordinary 1 MB page.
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
#include <QThreadPool>
#include <benchmark/benchmark.h>
#include <memory>
#include <vector>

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
    QString mixed;          // one typed page, then 19 scans
    QStringList scanImages; // those 19 pages as the images the command reads
    QString scan6;          // six scanned pages and no text layer
    QStringList scan6Images;
};

QImage scannedPage(int number)
{
    // One A4 page as a scanner at 300 dpi delivers it, the resolution the reader renders scanned PDFs at.
    QImage scan(2480, 3508, QImage::Format_Grayscale8);
    scan.fill(255);
    QPainter p(&scan);
    QFont scanFont(QStringLiteral("DejaVu Serif"));
    scanFont.setPixelSize(45);
    p.setFont(scanFont);
    p.setPen(Qt::black);
    p.drawText(QRect(200, 200, 2080, 3108), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap,
               QStringLiteral("Лист %1\n").arg(number) + page + page);
    p.end();
    const int dotsPerMeter = int(300 / 0.0254);
    scan.setDotsPerMeterX(dotsPerMeter);
    scan.setDotsPerMeterY(dotsPerMeter);
    return scan;
}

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

        out.scan = out.dir.filePath(QStringLiteral("scan.png"));
        scannedPage(0).save(out.scan);

        // The mixed PDF: its scans placed at 300 dpi, so the reader's rendering of the page gives recognition
        // what the command gets from the images themselves.
        out.mixed = out.dir.filePath(QStringLiteral("mixed20.pdf"));
        QPdfWriter mixed(out.mixed);
        mixed.setPageSize(QPageSize(QPageSize::A4));
        mixed.setResolution(300);
        QPainter m(&mixed);
        m.setFont(font);
        m.drawText(m.viewport().adjusted(150, 150, -150, -150),
                   Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap,
                   QStringLiteral("Сопроводительное письмо\n") + page);
        for (int i = 1; i < 20; ++i) {
            mixed.newPage();
            const QImage image = scannedPage(i);
            m.drawImage(m.viewport(), image);
            out.scanImages.append(out.dir.filePath(QStringLiteral("page%1.png").arg(i)));
            image.save(out.scanImages.last());
        }
        m.end();

        out.scan6 = out.dir.filePath(QStringLiteral("scan6.pdf"));
        QPdfWriter scans(out.scan6);
        scans.setPageSize(QPageSize(QPageSize::A4));
        scans.setResolution(300);
        QPainter s(&scans);
        for (int i = 0; i < 6; ++i) {
            if (i > 0)
                scans.newPage();
            const QImage image = scannedPage(100 + i);
            s.drawImage(s.viewport(), image);
            out.scan6Images.append(out.dir.filePath(QStringLiteral("scan6-%1.png").arg(i)));
            image.save(out.scan6Images.last());
        }
        s.end();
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

// One command per input (an image, or a list of them), all side by side; what they print, in bytes.
qsizetype recogniseSideBySide(const QString &tool, const QStringList &inputs, const QString &languages,
                              const QProcessEnvironment &environment)
{
    std::vector<std::unique_ptr<QProcess>> processes;
    for (const QString &input : inputs) {
        auto process = std::make_unique<QProcess>();
        process->setStandardErrorFile(QProcess::nullDevice());
        process->setProcessEnvironment(environment);
        process->start(tool, {input, QStringLiteral("stdout"), QStringLiteral("-l"), languages});
        processes.push_back(std::move(process));
    }
    qsizetype bytes = 0;
    for (auto &process : processes) {
        process->waitForFinished(600000);
        bytes += process->readAllStandardOutput().size();
    }
    return bytes;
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

// Our reader on `path` again and again, after one read of `warmUp`: the recognisers load their models once
// and are kept between acts.
void readRepeatedly(benchmark::State &state, const QString &path, const QString &warmUp, const char *failure)
{
    ActReader::text(warmUp);
    qsizetype characters = 0;
    for (auto _ : state) {
        const ActResult result = ActReader::text(path);
        if (!result.ok())
            state.SkipWithError(failure);
        characters = result.text.size();
        benchmark::DoNotOptimize(characters);
    }
    state.counters["chars"] = double(characters);
    state.counters["threads"] = double(OcrEngine::pool().maxThreadCount());
}

void BM_ScannedPage_Ours(benchmark::State &state)
{
    readRepeatedly(state, files().scan, files().scan, "nothing recognised");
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

void BM_MixedPdf_Ours(benchmark::State &state)
{
    readRepeatedly(state, files().mixed, files().scan, "nothing read");
}

// The 19 page images shared among as many single-threaded commands as we run recognisers, side by side.
void BM_MixedPdf_TesseractCommands(benchmark::State &state)
{
    const QString tool = QStandardPaths::findExecutable(QStringLiteral("tesseract"));
    if (tool.isEmpty()) {
        state.SkipWithError("tesseract is not installed");
        return;
    }
    const int threads = OcrEngine::pool().maxThreadCount();
    const QString languages = OcrEngine::preferredLanguages().join(u'+');
    QStringList lists;
    for (int t = 0; t < threads; ++t) {
        QStringList share;
        for (qsizetype i = t; i < files().scanImages.size(); i += threads)
            share.append(files().scanImages[i]);
        lists.append(files().dir.filePath(QStringLiteral("list%1.txt").arg(t)));
        QFile list(lists.last());
        if (!list.open(QIODevice::WriteOnly))
            state.SkipWithError("cannot write the page list");
        list.write(share.join(u'\n').toUtf8() + '\n');
    }
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("OMP_THREAD_LIMIT"), QStringLiteral("1"));
    qsizetype bytes = 0;
    for (auto _ : state) {
        bytes = recogniseSideBySide(tool, lists, languages, environment);
        benchmark::DoNotOptimize(bytes);
    }
    state.counters["bytes"] = double(bytes);
    state.counters["threads"] = double(threads);
}

void BM_ScanPdf6_Ours(benchmark::State &state)
{
    readRepeatedly(state, files().scan6, files().scan6, "nothing recognised");
}

// Six commands side by side, one page each: as installed, or each held to one thread.
void BM_ScanPdf6_TesseractCommands(benchmark::State &state)
{
    const QString tool = QStandardPaths::findExecutable(QStringLiteral("tesseract"));
    if (tool.isEmpty()) {
        state.SkipWithError("tesseract is not installed");
        return;
    }
    const QString languages = OcrEngine::preferredLanguages().join(u'+');
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    if (state.range(0) != 0)
        environment.insert(QStringLiteral("OMP_THREAD_LIMIT"), QStringLiteral("1"));
    qsizetype bytes = 0;
    for (auto _ : state) {
        bytes = recogniseSideBySide(tool, files().scan6Images, languages, environment);
        benchmark::DoNotOptimize(bytes);
    }
    state.counters["bytes"] = double(bytes);
}

// A court page of about `size` bytes: paragraphs of an act in the markup court sites use.
QByteArray courtPage(qsizetype size, int headers)
{
    QByteArray paragraph =
        "<div class=\"row\"><p class=\"text\">" + page.toUtf8().replace("\n", "</p>\n<p>") +
        "</p><table><tr><td>Судья</td><td>Иванов&nbsp;И.&nbsp;И.</td></tr></table></div>\n";
    QByteArray body;
    const QByteArray header =
        "<header class=\"top\"><nav><a href=\"/\">Главная</a> &raquo; Дело</nav></header>\n";
    const qsizetype blocks = std::max<qsizetype>(1, size / paragraph.size());
    for (qsizetype i = 0; i < blocks; ++i) {
        if (headers > 0 && i % std::max<qsizetype>(1, blocks / headers) == 0 && headers-- > 0)
            body += header;
        body += paragraph;
    }
    return "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>Карточка дела</title>"
           "<script>var x = 1;</script></head><body>\n" +
           body + "</body></html>";
}

void stripPage(benchmark::State &state, const QByteArray &bytes)
{
    qsizetype characters = 0;
    for (auto _ : state) {
        characters = ActReader::html(bytes).size();
        benchmark::DoNotOptimize(characters);
    }
    state.counters["chars"] = double(characters);
    state.SetBytesProcessed(qint64(state.iterations()) * bytes.size());
}

void BM_CourtPage5MB(benchmark::State &state)
{
    static const QByteArray plain = courtPage(5 * 1024 * 1024, 0);
    static const QByteArray headers = courtPage(5 * 1024 * 1024, 300);
    stripPage(state, state.range(0) == 0 ? plain : headers);
}

QByteArray repeatedTo(const QByteArray &unit, qsizetype size)
{
    return unit.repeated(size / unit.size());
}

void BM_Strip1MB(benchmark::State &state)
{
    static const QByteArray ordinary = courtPage(1024 * 1024, 0);
    static const QByteArray unclosedScripts = repeatedTo("<script>var a = 1;\n", 1024 * 1024);
    static const QByteArray headerBlocks =
        repeatedTo("<header><a href=\"/\">Суд</a></header>\n", 1024 * 1024);
    static const QByteArray nestedLists = repeatedTo("<ol><li>Дело ", 1024 * 1024);
    static const QByteArray unclosedComments = repeatedTo("<p>a<!-- b ", 1024 * 1024);
    const QByteArray *pages[] = {&ordinary, &unclosedScripts, &headerBlocks, &nestedLists, &unclosedComments};
    stripPage(state, *pages[state.range(0)]);
}

} // namespace

BENCHMARK(BM_CourtPage5MB)
    ->ArgName("headers300")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
// 0 ordinary, 1 unclosed <script>, 2 <header> blocks, 3 unclosed <ol><li>, 4 unclosed comments.
BENCHMARK(BM_Strip1MB)->ArgName("kind")->DenseRange(0, 4)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_MixedPdf_Ours)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);
BENCHMARK(BM_MixedPdf_TesseractCommands)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);
BENCHMARK(BM_ScanPdf6_Ours)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);
BENCHMARK(BM_ScanPdf6_TesseractCommands)
    ->ArgName("oneThread")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(3.0);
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
