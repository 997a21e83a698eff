#pragma once

// A long act as a PDF with a text layer, made at bench time from an act of our corpus: its head, its body
// paragraphs repeated until the document has the wanted number of pages, then its operative part and
// signature, as a long judgment is laid out. What the parser makes of the PDF's text should equal what it
// makes of the act itself.
#include <QFile>
#include <QFont>
#include <QPageSize>
#include <QPdfWriter>
#include <QString>
#include <QStringList>
#include <QTextDocument>
#include <cmath>

namespace LongActPdf {

// The act it is made of: an arbitration court's postponement (head, reasons, operative part with the next
// sitting and its room).
inline QString sourcePath()
{
    return QStringLiteral(PELLANOR_FIXTURES "/whole-acts/ru-02-arb-postponement-a60-41822-2025.txt");
}

inline QString sourceText()
{
    QFile f(sourcePath());
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// The act with its reasons repeated `repeats` times, paragraphs as plain-text lines.
inline QString padded(const QString &act, int repeats)
{
    const QStringList lines = act.split(u'\n');
    qsizetype bodyStart = -1, operative = -1;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (bodyStart < 0 && lines[i].startsWith(QStringLiteral("Истец обратился")))
            bodyStart = i;
        if (operative < 0 && lines[i].startsWith(QStringLiteral("Руководствуясь")))
            operative = i;
    }
    if (bodyStart < 0 || operative <= bodyStart)
        return QString();
    const QStringList head = lines.mid(0, bodyStart);
    const QStringList body = lines.mid(bodyStart, operative - bodyStart);
    const QStringList tail = lines.mid(operative);
    QStringList out = head;
    for (int r = 0; r < repeats; ++r)
        out += body;
    out += tail;
    return out.join(u'\n');
}

inline QTextDocument *laidOut(const QString &text, QObject *parent)
{
    auto *document = new QTextDocument(parent);
    QFont font(QStringLiteral("DejaVu Serif"));
    font.setPointSize(11);
    document->setDefaultFont(font);
    document->setPlainText(text);
    // A4 in points less 2 cm margins, as print() lays it out.
    document->setPageSize(QPageSize(QPageSize::A4).size(QPageSize::Point) - QSizeF(113, 113));
    return document;
}

// Writes the act of about `pages` pages to `path`; false when the corpus act is missing or nothing could be
// written.
inline bool write(const QString &path, int pages)
{
    const QString act = sourceText();
    if (act.isEmpty())
        return false;
    QObject owner;
    // One page's worth of reasons measured first, then as many repeats as the pages need.
    const int probe = 20;
    const int probePages = laidOut(padded(act, probe), &owner)->pageCount();
    int repeats = std::max(1, int(double(probe) * pages / std::max(1, probePages)));
    QTextDocument *document = laidOut(padded(act, repeats), &owner);
    // The head and tail take pages of their own: a few corrections bring it to the wanted count.
    for (int attempt = 0; attempt < 4 && document->pageCount() != pages; ++attempt) {
        const double perPage = double(repeats) / std::max(1, document->pageCount());
        const int step = int(std::lround(perPage * (pages - document->pageCount())));
        repeats = std::max(1, repeats + (step != 0 ? step : (pages > document->pageCount() ? 1 : -1)));
        delete document;
        document = laidOut(padded(act, repeats), &owner);
    }
    QPdfWriter writer(path);
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setCreator(QStringLiteral("bench"));
    document->print(&writer);
    return QFile::exists(path);
}

} // namespace LongActPdf
