#include "PdfText.h"

#include "DocumentEngineLoader.h"

#include <QThread>
#include <algorithm>
#include <atomic>
#include <cmath>
#include <thread>
#include <vector>

std::unique_ptr<DocumentEngines::Pdf> PdfText::open(const QString &path, QString *engineError)
{
    DocumentEngines *engines = DocumentEngineLoader::engines(engineError);
    return engines ? engines->openPdf(path) : nullptr;
}

QStringList PdfText::pageTexts(const DocumentEngines::Pdf &document, const QString &path)
{
    const int pages = document.pageCount();
    QStringList texts(pages);
    const int workers =
        path.isEmpty()
            ? 1
            : std::clamp(std::min(QThread::idealThreadCount(), pages / pagesPerWorker), 1, maxWorkers);
    // Each worker takes the next page not yet taken, so a slow page holds up no one else's share.
    std::atomic<int> next = 0;
    QString *out = texts.data(); // detached once here, not by each worker
    const auto readOn = [&](const DocumentEngines::Pdf &copy) {
        for (int i = next++; i < pages; i = next++)
            out[i] = copy.pageText(i);
    };
    std::vector<std::thread> helpers;
    for (int w = 1; w < workers; ++w) {
        helpers.emplace_back([&] {
            // A copy that cannot be opened leaves its pages to the others.
            if (const std::unique_ptr<DocumentEngines::Pdf> copy = open(path))
                readOn(*copy);
        });
    }
    readOn(document);
    for (std::thread &helper : helpers)
        helper.join();
    return texts;
}

QImage PdfText::renderPage(const DocumentEngines::Pdf &document, int index, double scale)
{
    const QSizeF points = document.pageSize(index);
    if (points.isEmpty())
        return QImage();
    double factor = scale;
    const double pixels = points.width() * factor * points.height() * factor;
    if (pixels > double(maxPixels))
        factor *= std::sqrt(double(maxPixels) / pixels);
    const double dpi = 72.0 * factor;
    // Grey from the start: recognition reads grey, and pages in colour would hold four times the memory.
    QImage image = document.render(index, dpi).convertToFormat(QImage::Format_Grayscale8);
    if (image.isNull())
        return image;
    const int dotsPerMeter = int(std::lround(dpi / 0.0254));
    image.setDotsPerMeterX(dotsPerMeter);
    image.setDotsPerMeterY(dotsPerMeter);
    return image;
}

QList<QImage> PdfText::render(const DocumentEngines::Pdf &document, int maxPages, double scale)
{
    QList<QImage> images;
    const int pages = std::min(document.pageCount(), maxPages);
    for (int i = 0; i < pages; ++i) {
        QImage image = renderPage(document, i, scale);
        if (!image.isNull())
            images.append(image);
    }
    return images;
}
