#pragma once

#include "DocumentEngines.h"

#include <QImage>
#include <QList>
#include <QString>
#include <QStringList>
#include <memory>

// PDF access through the document engines: the text layer, and pages rendered for recognition.
class PdfText
{
public:
    // Larger renderings are scaled down to this many pixels: a page with an absurd media box must not take
    // the memory of a poster.
    static constexpr qint64 maxPixels = 25'000'000;

    // The document, or nothing when the file is no PDF that can be read (damaged, or locked by a password)
    // or the engines could not be loaded (`engineError` then says why).
    static std::unique_ptr<DocumentEngines::Pdf> open(const QString &path, QString *engineError = nullptr);
    // A long document's pages are read by several workers, each with its own copy of the document (one
    // serves one call at a time), when each would have at least this many pages.
    static constexpr int pagesPerWorker = 16;
    static constexpr int maxWorkers = 4;

    // The text layer page by page; a page that cannot be loaded has an empty one. With the document's
    // `path`, a long document is read by several workers side by side.
    static QStringList pageTexts(const DocumentEngines::Pdf &document, const QString &path = QString());
    // One page at `scale` times its size in points, in grey with its resolution set; null when it cannot be
    // rendered.
    static QImage renderPage(const DocumentEngines::Pdf &document, int index, double scale);
    // The first `maxPages` pages at `scale` times their size in points (72 per inch), in page order; a page
    // that cannot be rendered is left out.
    static QList<QImage> render(const DocumentEngines::Pdf &document, int maxPages, double scale);
};
