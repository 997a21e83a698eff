// Scores the act reader on scans: every NAME.pdf in SCANS (image-only PDFs, as bench/scan-acts makes them) is
// read by ActReader and parsed, and the number, court, judge and parties are compared with what the parser
// finds in the same act's NAME.txt (looked up in the text folders given, else in our corpus). The question is
// whether a scan gives what its text gives, not whether either is right. Prints a row per act, every
// difference with both values, and the time per page.
//
// With --timing each act's recognised pages are also rendered at 180 and at 300 dpi and recognised one after
// another by one recogniser of ours, and by the tesseract command (rus+eng+hye) with OMP_THREAD_LIMIT=1, so
// the costs per page can be set side by side; the command with its default threads reads the first page
// only (cut off at three minutes).
//
// With --save DIR the text the reader made of each scan is written to DIR/NAME.txt.
//
// Usage: eval_ScannedActs SCANS [--timing] [--save DIR] [TEXTS ...]
#include "ActReader.h"
#include "CaseParser.h"
#include "EvalText.h"
#include "OcrEngine.h"
#include "PdfText.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextStream>

#include <cstdio>

namespace {

QString shown(const QString &value)
{
    return value.isEmpty() ? u"—"_qs : u"«"_qs + value + u"»"_qs;
}

const char *const fields[] = {"number", "court", "judge", "plaintiff", "defendant"};

QStringList valuesOf(const ParsedAct &p)
{
    return {p.number, p.court, p.judge, p.plaintiff, p.defendant};
}

// Milliseconds of one run of the tesseract command on `image`, at most `timeoutMs`; -1 when it failed.
qint64 commandMs(const QString &image, int dpi, bool oneThread, int timeoutMs = 30 * 60 * 1000)
{
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(u"OMP_THREAD_LIMIT"_qs);
    if (oneThread)
        env.insert(u"OMP_THREAD_LIMIT"_qs, u"1"_qs);
    process.setProcessEnvironment(env);
    QElapsedTimer timer;
    timer.start();
    process.start(u"tesseract"_qs,
                  {image, u"-"_qs, u"-l"_qs, u"rus+eng+hye"_qs, u"--dpi"_qs, QString::number(dpi)});
    if (!process.waitForFinished(timeoutMs)) {
        process.kill();
        process.waitForFinished();
        return timeoutMs;
    }
    if (process.exitCode() != 0)
        return -1;
    return timer.elapsed();
}

struct Timing
{
    qint64 ms = 0;
    int pages = 0;
    void add(qint64 m)
    {
        if (m >= 0) {
            ms += m;
            ++pages;
        }
    }
    QString perPage() const { return pages ? QString::number(double(ms) / pages / 1000.0, 'f', 2) : u"—"_qs; }
};

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    const bool timing = args.removeAll(u"--timing"_qs) > 0;
    QString saveTo;
    if (const qsizetype at = args.indexOf(u"--save"_qs); at >= 0 && at + 1 < args.size()) {
        saveTo = args.at(at + 1);
        args.remove(at, 2);
        QDir().mkpath(saveTo);
    }
    if (args.isEmpty()) {
        std::fprintf(stderr, "usage: %s SCANS [--timing] [--save DIR] [TEXTS ...]\n", argv[0]);
        return 2;
    }
    const QDir scans(args.takeFirst());
    QStringList textFolders = args;
    if (textFolders.isEmpty()) {
        textFolders = {QStringLiteral(PELLANOR_FIXTURES "/whole-acts"),
                       QStringLiteral(PELLANOR_FIXTURES "/whole-acts-hy")};
    }

    int acts = 0;
    int allSame = 0;
    QList<int> sameByField(std::size(fields), 0);
    QStringList differences;
    Timing reader;
    Timing ours[2];
    Timing command[2];
    Timing commandThreads[2];
    const int dpis[2] = {180, 300};
    QTemporaryDir work;

    out() << QString(u"act"_qs).leftJustified(58) << "pages  s/page  number court judge plaint. defend.\n";
    const QStringList pdfs = scans.entryList({u"*.pdf"_qs}, QDir::Files, QDir::Name);
    for (const QString &pdf : pdfs) {
        const QString name = pdf.chopped(4);
        QString textPath;
        for (const QString &folder : std::as_const(textFolders)) {
            const QString candidate = QDir(folder).filePath(name + u".txt"_qs);
            if (QFile::exists(candidate)) {
                textPath = candidate;
                break;
            }
        }
        QFile textFile(textPath);
        if (textPath.isEmpty() || !textFile.open(QIODevice::ReadOnly)) {
            std::fprintf(stderr, "no text of %s in the folders given\n", qPrintable(name));
            continue;
        }
        const ParsedAct typed = CaseParser::parse(QString::fromUtf8(textFile.readAll()));

        const QString pdfPath = scans.filePath(pdf);
        const auto document = PdfText::open(pdfPath);
        const int pages = document ? std::min(document->pageCount(), ActReader::ocrPages) : 0;
        QElapsedTimer timer;
        timer.start();
        const ActResult scanned = ActReader::text(pdfPath);
        const qint64 ms = timer.elapsed();
        reader.ms += ms;
        reader.pages += pages;
        if (!scanned.ok()) {
            std::fprintf(stderr, "%s: %s\n", qPrintable(name), qPrintable(scanned.error->message()));
            continue;
        }
        const ParsedAct read = CaseParser::parse(scanned.text);
        if (!saveTo.isEmpty()) {
            QFile saved(QDir(saveTo).filePath(name + u".txt"_qs));
            if (saved.open(QIODevice::WriteOnly))
                saved.write(scanned.text.toUtf8());
        }

        ++acts;
        const QStringList want = valuesOf(typed);
        const QStringList have = valuesOf(read);
        bool same = true;
        QString row = name.leftJustified(58) + QString::number(pages).leftJustified(7) +
                      QString::number(pages ? double(ms) / pages / 1000.0 : 0.0, 'f', 2).leftJustified(8);
        for (qsizetype f = 0; f < qsizetype(std::size(fields)); ++f) {
            const bool ok = canonical(want[f]) == canonical(have[f]);
            same = same && ok;
            sameByField[f] += ok ? 1 : 0;
            row += QString(ok ? u"✓"_qs : u"✗"_qs).leftJustified(f == 0 ? 7 : f == 1 ? 6 : f == 2 ? 6 : 8);
            if (!ok)
                differences.append(u"%1  %2: text %3, scan %4"_qs.arg(name, QString::fromLatin1(fields[f]),
                                                                      shown(want[f]), shown(have[f])));
        }
        allSame += same ? 1 : 0;
        out() << row << '\n';
        out().flush();

        if (!timing || !document)
            continue;
        for (int d = 0; d < 2; ++d) {
            for (int i = 0; i < pages; ++i) {
                const QImage image = PdfText::renderPage(*document, i, dpis[d] / 72.0);
                if (image.isNull())
                    continue;
                QElapsedTimer engine;
                engine.start();
                OcrEngine::recognise(image);
                ours[d].add(engine.elapsed());
                const QString png = work.filePath(u"%1-%2-%3.png"_qs.arg(name).arg(i).arg(dpis[d]));
                image.save(png);
                command[d].add(commandMs(png, dpis[d], true));
                // With its default threads the command may take minutes a page on a busy machine: one page,
                // cut off after three minutes.
                if (commandThreads[d].pages == 0)
                    commandThreads[d].add(commandMs(png, dpis[d], false, 3 * 60 * 1000));
            }
        }
    }

    out() << "\nsame as the text: ";
    for (qsizetype f = 0; f < qsizetype(std::size(fields)); ++f)
        out() << fields[f] << ' ' << sameByField[f] << '/' << acts
              << (f + 1 < qsizetype(std::size(fields)) ? ", " : "");
    out() << "; all five " << allSame << '/' << acts << '\n';
    out() << "reader (pages side by side on " << OcrEngine::workerLimit() << " workers): " << reader.pages
          << " pages, " << reader.perPage() << " s a page\n";
    if (timing) {
        for (int d = 0; d < 2; ++d) {
            out() << dpis[d] << " dpi, one page after another: our recogniser " << ours[d].perPage()
                  << " s/page; tesseract command OMP_THREAD_LIMIT=1 " << command[d].perPage()
                  << " s/page; default threads " << commandThreads[d].perPage() << " s/page ("
                  << ours[d].pages << " pages)\n";
        }
    }
    if (!differences.isEmpty()) {
        out() << "\ndifferences:\n";
        for (const QString &d : std::as_const(differences))
            out() << "  " << d << '\n';
    }
    out().flush();
    return 0;
}
