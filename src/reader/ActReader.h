#pragma once

#include "ActResult.h"
#include "LinkFetcher.h"

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <qcoro/qcorotask.h>

// One kind of file the open panel offers for court acts.
struct ActFileType
{
    QString id; // "pdf", "rtf", "rtfd", "text", "html", "image", "docx", "doc", "odt"
    QStringList extensions;
};

// Turns one court act into plain text for the parser: a file of any kind a court sends, a scan, or a link.
// Stateless; everything but fetch() is synchronous and may run on any thread.
class ActReader
{
public:
    static constexpr qsizetype textLayerMinimum = 200; // a longer PDF text layer is used as it is
    static constexpr int ocrPages = 6;
    // Scanned pages are rendered at 300 dpi, the resolution the recognition engine reads best: at 180 dpi
    // the small print of a case number or a judge's initials comes out garbled.
    static constexpr double ocrDpi = 300;
    static constexpr double ocrScale = ocrDpi / 72;
    static constexpr qsizetype ocrMinimum = 40; // recognised text this short counts as none
    // A PDF page whose own text layer is this short is a scan (a stamp or a page number at most); in a PDF
    // whose other pages carry text, such pages are recognised, up to this many.
    static constexpr qsizetype pageTextMinimum = 40;
    static constexpr int mixedOcrPages = 60;

    // The text of a local file; the reader is chosen by the file's extension.
    static ActResult text(const QString &path);
    // Loads the engines' plug-in ahead of the first PDF or scan, so that act does not wait for it.
    static void warmUp();
    // Recognised text of each image: its lines, then a blank line.
    static ActResult ocr(const QList<QImage> &images);
    // A web page stripped to text; never fails.
    static QString html(const QByteArray &bytes, const QString &encodingName = QString());
    // Downloads and reads a link; a document is saved in `folder` first (ActResult::file).
    static QCoro::Task<ActResult> fetch(QUrl link, QString folder, FetchOptions options = {});

    // The kinds of files the open panel offers, in display order; computed anew on each call.
    static QList<ActFileType> types();
    // types() as file-dialog patterns ("*.pdf", ...), in the same order.
    static QStringList filePatterns();

    static const QStringList &imageExtensions();
};
