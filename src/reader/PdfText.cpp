#include "PdfText.h"

#include <cmath>
#include <mutex>
#include <poppler-qt6.h>

namespace {

void quietPoppler()
{
    // Damaged files make poppler print a line per problem; the reader reports the outcome itself.
    static std::once_flag once;
    std::call_once(once,
                   [] { Poppler::setDebugErrorFunction([](const QString &, const QVariant &) {}, {}); });
}

} // namespace

std::unique_ptr<Poppler::Document> PdfText::open(const QString &path)
{
    quietPoppler();
    std::unique_ptr<Poppler::Document> document = Poppler::Document::load(path);
    if (!document || document->isLocked())
        return nullptr;
    // Smooth edges read better than jagged ones.
    document->setRenderHint(Poppler::Document::Antialiasing);
    document->setRenderHint(Poppler::Document::TextAntialiasing);
    return document;
}

QStringList PdfText::pageTexts(const Poppler::Document &document)
{
    QStringList texts;
    const int pages = document.numPages();
    for (int i = 0; i < pages; ++i) {
        const std::unique_ptr<Poppler::Page> page = document.page(i);
        texts.append(page ? page->text(QRectF()) : QString());
    }
    return texts;
}

QImage PdfText::renderPage(const Poppler::Document &document, int index, double scale)
{
    quietPoppler();
    const std::unique_ptr<Poppler::Page> page = document.page(index);
    if (!page)
        return QImage();
    const QSizeF points = page->pageSizeF();
    if (points.isEmpty())
        return QImage();
    double factor = scale;
    const double pixels = points.width() * factor * points.height() * factor;
    if (pixels > double(maxPixels))
        factor *= std::sqrt(double(maxPixels) / pixels);
    const double dpi = 72.0 * factor;
    // Grey from the start: recognition reads grey, and pages in colour would hold four times the memory.
    QImage image = page->renderToImage(dpi, dpi).convertToFormat(QImage::Format_Grayscale8);
    if (image.isNull())
        return image;
    const int dotsPerMeter = int(std::lround(dpi / 0.0254));
    image.setDotsPerMeterX(dotsPerMeter);
    image.setDotsPerMeterY(dotsPerMeter);
    return image;
}

QList<QImage> PdfText::render(const Poppler::Document &document, int maxPages, double scale)
{
    QList<QImage> images;
    const int pages = std::min(document.numPages(), maxPages);
    for (int i = 0; i < pages; ++i) {
        QImage image = renderPage(document, i, scale);
        if (!image.isNull())
            images.append(image);
    }
    return images;
}
