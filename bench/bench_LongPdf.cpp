// A 200-page act with a text layer taken in, beside pdftotext on the same file (xPdftotext: our time over its
// time, start-up included as the application's would be): the reader alone, the recogniser alone, both as the
// intake runs them, and the whole road in a main window from Return in the file chooser to the filled review
// sheet, for an act after others and for the first act of a session. Meanwhile the window's longest stall:
// the longest gap between the turns of the main thread's event loop (a 1 ms timer) on the clock (stallMs),
// and the most processor time the main thread spent in one such gap (stallWorkMs; on a busy machine the clock
// also counts the wait for a core). The act is made at start-up from an act of our corpus (LongActPdf.h;
// `bench_LongPdf --write-pdf=PATH` writes it for other tools); a run whose recognition differs from that of
// the act itself is reported as an error.
#include "LongActPdf.h"

#include "ActReader.h"
#include "BenchHome.h"
#include "CaseField.h"
#include "CaseParser.h"
#include "Clock.h"
#include "CourtController.h"
#include "GrowingTextEdit.h"
#include "Icons.h"
#include "MainView.h"
#include "ReviewSheet.h"
#include "TaskStore.h"
#include "ViewPalette.h"
#include "WidgetCourtDialogs.h"
#include "Workspace.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileDialog>
#include <QLineEdit>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <memory>
#include <time.h>

namespace {

constexpr int pageCount = 200;

struct Fixture
{
    QTemporaryDir dir;
    QString pdf;
    ParsedAct expected; // the act itself, recognised
};

Fixture &fixture()
{
    static Fixture f = [] {
        Fixture out;
        out.pdf = out.dir.filePath(QStringLiteral("long-act.pdf"));
        if (!LongActPdf::write(out.pdf, pageCount))
            out.pdf.clear();
        out.expected = CaseParser::parse(LongActPdf::sourceText());
        return out;
    }();
    return f;
}

// The recognised fields the review shows; the act's length aside (`cut`).
bool sameAct(ParsedAct a, ParsedAct b)
{
    a.cut = b.cut = false;
    return a == b;
}

double pdftotextMs = 0;

void BM_LongPdf_Pdftotext(benchmark::State &state)
{
    const QString tool = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    if (tool.isEmpty()) {
        state.SkipWithError("pdftotext is not installed (Debian: poppler-utils)");
        return;
    }
    const QString path = fixture().pdf;
    qsizetype bytes = 0;
    QElapsedTimer clock;
    qint64 total = 0;
    for (auto _ : state) {
        clock.start();
        QProcess process;
        process.setStandardErrorFile(QProcess::nullDevice());
        process.start(tool, {path, QStringLiteral("-")});
        process.waitForFinished(120000);
        bytes = process.readAllStandardOutput().size();
        total += clock.nsecsElapsed();
        benchmark::DoNotOptimize(bytes);
    }
    pdftotextMs = double(total) / 1e6 / double(state.iterations());
    state.counters["bytes"] = double(bytes);
}

void reportRatio(benchmark::State &state, qint64 totalNs)
{
    if (pdftotextMs > 0)
        state.counters["xPdftotext"] = double(totalNs) / 1e6 / double(state.iterations()) / pdftotextMs;
}

void BM_LongPdf_Read(benchmark::State &state)
{
    const QString path = fixture().pdf;
    ActReader::text(path); // the engines' plug-in loads once per process
    qsizetype characters = 0;
    QElapsedTimer clock;
    qint64 total = 0;
    for (auto _ : state) {
        clock.start();
        const ActResult result = ActReader::text(path);
        total += clock.nsecsElapsed();
        if (!result.ok())
            state.SkipWithError("no text layer");
        characters = result.text.size();
    }
    state.counters["chars"] = double(characters);
    reportRatio(state, total);
}

// The recogniser alone on the document's text.
void BM_LongPdf_Recognise(benchmark::State &state)
{
    const QString text = ActReader::text(fixture().pdf).text;
    QElapsedTimer clock;
    qint64 total = 0;
    for (auto _ : state) {
        clock.start();
        const ParsedAct parsed = CaseParser::parse(text);
        total += clock.nsecsElapsed();
        if (!sameAct(parsed, fixture().expected))
            state.SkipWithError("the long act is recognised otherwise than the act itself");
    }
    state.counters["chars"] = double(text.size());
    reportRatio(state, total);
}

// What the intake runs off the main thread for a file.
void BM_LongPdf_ReadAndRecognise(benchmark::State &state)
{
    const QString path = fixture().pdf;
    ActReader::text(path);
    QElapsedTimer clock;
    qint64 total = 0;
    for (auto _ : state) {
        clock.start();
        const ActResult result = ActReader::text(path);
        const ParsedAct parsed = CaseParser::parse(result.text);
        total += clock.nsecsElapsed();
        if (!sameAct(parsed, fixture().expected))
            state.SkipWithError("the long act is recognised otherwise than the act itself");
    }
    reportRatio(state, total);
}

// The longest time the main thread's event loop did not come round, from start() to now: on the clock, and in
// the main thread's own processor time between two turns (on a busy machine a thread also waits for a core;
// that wait is the machine's, the work is ours).
class StallWatch : public QObject
{
public:
    StallWatch()
    {
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(1);
        connect(&m_timer, &QTimer::timeout, this, [this] { tick(); });
    }
    void start()
    {
        m_clock.start();
        m_last = 0;
        m_lastCpu = threadCpuNs();
        m_longest = m_longestCpu = 0;
        m_timer.start();
    }
    void stop()
    {
        tick();
        m_timer.stop();
    }
    double longestMs() const { return double(m_longest) / 1e6; }
    double longestWorkMs() const { return double(m_longestCpu) / 1e6; }

private:
    static qint64 threadCpuNs()
    {
        timespec t{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return qint64(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
    }
    void tick()
    {
        const qint64 now = m_clock.nsecsElapsed();
        const qint64 cpu = threadCpuNs();
        m_longest = std::max(m_longest, now - m_last);
        m_longestCpu = std::max(m_longestCpu, cpu - m_lastCpu);
        m_last = now;
        m_lastCpu = cpu;
    }

    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_last = 0;
    qint64 m_lastCpu = 0;
    qint64 m_longest = 0;
    qint64 m_longestCpu = 0;
};

struct Window
{
    // As the application's window: the controller's chooser is modal to it, the main view fills it.
    std::unique_ptr<QWidget> host;
    std::unique_ptr<Workspace> workspace;
    std::unique_ptr<CourtController> court;
    MainView *view = nullptr;

    Window()
    {
        host = std::make_unique<QWidget>();
        workspace = std::make_unique<Workspace>(std::nullopt);
        court = std::make_unique<CourtController>(workspace.get(),
                                                  std::make_unique<WidgetCourtDialogs>(host.get()));
        WindowContext context;
        context.workspace = workspace.get();
        context.court = court.get();
        view = new MainView(context, TaskStore::shared(), host.get());
        auto *layout = new QVBoxLayout(host.get());
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(view);
        host->resize(1400, 900);
        host->show();
        if (!QTest::qWaitForWindowExposed(host.get()))
            qWarning("the window was not shown");
    }
    ~Window()
    {
        host.reset();
        court.reset();
        workspace.reset();
        QThreadPool::globalInstance()->waitForDone();
    }

    ReviewSheet *filledReview() const
    {
        if (!court->sheet())
            return nullptr; // no walk over the window's widgets until there is a sheet to find
        for (ReviewSheet *sheet : view->findChildren<ReviewSheet *>()) {
            const GrowingTextEdit *number = sheet->fieldEdit(CaseField::number);
            if (sheet->isVisible() && number && !number->toPlainText().isEmpty())
                return sheet;
        }
        return nullptr;
    }
};

struct TakenIn
{
    double ms = 0; // Return to the filled sheet painted
    double stallMs = 0;
    double stallWorkMs = 0;
    ParsedAct parsed;
};

// Return in the chooser with `pdf` typed in, after `chooserMs` in it, to the review sheet on screen with the
// recognised number in it; the sheet is then cancelled and its copy of the act dropped.
TakenIn takeIn(Window &window, const QString &pdf, int chooserMs)
{
    StallWatch stalls;
    QElapsedTimer clock;
    QTimer::singleShot(0, window.court.get(), [&] {
        QFileDialog *chooser = nullptr;
        while (!(chooser = qobject_cast<QFileDialog *>(QApplication::activeModalWidget())))
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        auto *name = chooser->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        name->setText(pdf);
        QElapsedTimer choosing;
        choosing.start();
        do
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        while (choosing.elapsed() < chooserMs);
        clock.start();
        stalls.start();
        QTest::keyClick(name, Qt::Key_Return);
    });
    window.court->pickFiles();
    // The sheet is built as the controller announces it; looked for once the loop has shown it.
    QEventLoop shown;
    ReviewSheet *sheet = nullptr;
    const QMetaObject::Connection watch =
        QObject::connect(window.court.get(), &CourtController::sheetChanged, &shown, [&] {
            QTimer::singleShot(0, &shown, [&] {
                if ((sheet = window.filledReview()))
                    shown.quit();
            });
        });
    shown.exec();
    QObject::disconnect(watch);
    QCoreApplication::processEvents(); // its first paint
    TakenIn out;
    out.ms = double(clock.nsecsElapsed()) / 1e6;
    stalls.stop();
    out.stallMs = stalls.longestMs();
    out.stallWorkMs = stalls.longestWorkMs();
    out.parsed = sheet->state().review().parsed;
    sheet->cancel();
    while (window.court->sheet())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
    return out;
}

// Acts taken in one after another in one window.
void BM_LongPdf_Window(benchmark::State &state)
{
    Window window;
    double total = 0, longestStall = 0, longestWork = 0;
    ActReader::text(fixture().pdf);
    for (auto _ : state) {
        const TakenIn t = takeIn(window, fixture().pdf, 0);
        state.SetIterationTime(t.ms / 1e3);
        total += t.ms;
        longestStall = std::max(longestStall, t.stallMs);
        longestWork = std::max(longestWork, t.stallWorkMs);
        if (!sameAct(t.parsed, fixture().expected))
            state.SkipWithError("the review differs from the act itself");
    }
    reportRatio(state, qint64(total * 1e6));
    state.counters["stallMs"] = longestStall;
    state.counters["stallWorkMs"] = longestWork;
}

// The first act of a session: a fresh process with a window, the chooser open for a second as a person
// takes it, then Return (`bench_LongPdf --first-act=PDF` prints the figures).
void BM_LongPdf_FirstActWindow(benchmark::State &state)
{
    double total = 0, longestStall = 0, longestWork = 0;
    for (auto _ : state) {
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--first-act=") + fixture().pdf});
        child.waitForFinished(120000);
        const QList<QByteArray> figures = child.readAllStandardOutput().trimmed().split(' ');
        if (figures.size() != 3) {
            state.SkipWithError("the first act was not taken in");
            return;
        }
        state.SetIterationTime(figures[0].toDouble() / 1e3);
        total += figures[0].toDouble();
        longestStall = std::max(longestStall, figures[1].toDouble());
        longestWork = std::max(longestWork, figures[2].toDouble());
    }
    reportRatio(state, qint64(total * 1e6));
    state.counters["stallMs"] = longestStall;
    state.counters["stallWorkMs"] = longestWork;
}

} // namespace

BENCHMARK(BM_LongPdf_Pdftotext)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_LongPdf_Read)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_LongPdf_Recognise)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_LongPdf_ReadAndRecognise)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_LongPdf_Window)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);
BENCHMARK(BM_LongPdf_FirstActWindow)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

int main(int argc, char **argv)
{
    QTemporaryDir home;
    BenchHome::use(home);
    QApplication::setAttribute(Qt::AA_DontUseNativeDialogs); // the chooser's own widgets, to answer it
    QApplication app(argc, argv);
    QApplication::setStyle(QStringLiteral("Fusion"));
    QApplication::setPalette(ViewPalette::palette());
    Icons::install();
    // --write-pdf=PATH: only the long act, for other tools (pdftotext, perf, the application).
    for (int i = 1; i < argc; ++i) {
        const QString arg = QString::fromLocal8Bit(argv[i]);
        if (arg.startsWith(QStringLiteral("--write-pdf=")))
            return LongActPdf::write(arg.mid(12), pageCount) ? 0 : 1;
        // --first-act=PDF: one act taken in by a fresh window; prints milliseconds to the sheet, the
        // longest stall and the most work in one.
        if (arg.startsWith(QStringLiteral("--first-act="))) {
            Window window;
            const TakenIn t = takeIn(window, arg.mid(12), 1000);
            printf("%.1f %.1f %.1f\n", t.ms, t.stallMs, t.stallWorkMs);
            return t.parsed.number.isEmpty() ? 1 : 0;
        }
    }
    if (fixture().pdf.isEmpty()) {
        fprintf(stderr, "cannot make the long act from %s\n", qPrintable(LongActPdf::sourcePath()));
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
