/*
 * Turns an image file into a QImage of a size that recognition can handle. load() lets
 * QImageReader try first and goes on to loadWithLeptonica() when that yields no picture. Both ask
 * recognitionSize() for the dimensions, so an oversized scan is reduced by the same rule on either
 * path. Both also bound memory by maxDecodedBytes, and a file that neither can decode gives an
 * empty optional.
 */
#include "ImageFile.h"

#include <QFile>
#include <QImageReader>
#include <cmath>
#include <leptonica/allheaders.h>
#include <mutex>

namespace {

std::optional<QImage> loadWithLeptonica(const QString &path)
{
    static std::once_flag once;
    std::call_once(once, [] { setMsgSeverity(L_SEVERITY_NONE); });

    const QByteArray name = QFile::encodeName(path);
    l_int32 format = 0, width = 0, height = 0, bps = 0, spp = 0, colormap = 0;
    // The header alone gives the dimensions, so an oversized file is turned away before pixRead()
    // allocates its pixels.
    if (pixReadHeader(name.constData(), &format, &width, &height, &bps, &spp, &colormap) != 0 || width <= 0 ||
        height <= 0)
        return std::nullopt;
    // The library keeps colour in 32 bits a pixel, everything else in what the file has.
    const qint64 bits = spp >= 3 ? 32 : qint64(std::max(1, bps * std::max(1, spp)));
    // A 10,000 by 10,000 scan counts as 12,500,000 bytes at one bit a pixel and as 400,000,000 in
    // colour. The product is taken in 64 bits because it can exceed an int.
    if (qint64(width) * height * bits / 8 > ImageFile::maxDecodedBytes)
        return std::nullopt;
    PIX *pix = pixRead(name.constData());
    if (!pix)
        return std::nullopt;
    const QSize target = ImageFile::recognitionSize(QSize(width, height));
    if (target != QSize(width, height)) {
        // Scaling in grey keeps the strokes of a fine scan where a bilevel one would drop them.
        PIX *grey = pixConvertTo8(pix, 0);
        pixDestroy(&pix);
        if (!grey)
            return std::nullopt;
        pix = pixScaleToSize(grey, target.width(), target.height());
        pixDestroy(&grey);
        if (!pix)
            return std::nullopt;
    }
    PIX *rgb = pixConvertTo32(pix);
    pixDestroy(&pix);
    if (!rgb)
        return std::nullopt;
    const int w = int(pixGetWidth(rgb));
    const int h = int(pixGetHeight(rgb));
    QImage image(w, h, QImage::Format_RGB32);
    if (image.isNull()) {
        pixDestroy(&rgb);
        return std::nullopt;
    }
    // Rows start wpl words apart, and after pixConvertTo32() each pixel fills one word: 0x11223300
    // becomes 0xFF112233.
    const l_uint32 *data = pixGetData(rgb);
    const int wpl = pixGetWpl(rgb);
    for (int y = 0; y < h; ++y) {
        const l_uint32 *src = data + qint64(y) * wpl;
        auto *dst = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < w; ++x)
            dst[x] = 0xFF000000u | (src[x] >> 8); // leptonica keeps 0xRRGGBBAA words
    }
    pixDestroy(&rgb);
    return image;
}

} // namespace

// Both sides shrink by the square root of the area ratio, which keeps the proportions: an area
// four times recognitionPixels halves each side. 10,000 by 10,000 is exactly maxPixels and stays
// as it is. A very thin strip keeps at least one pixel a side.
QSize ImageFile::recognitionSize(QSize size)
{
    const qint64 pixels = qint64(size.width()) * size.height();
    if (pixels <= maxPixels)
        return size;
    const double factor = std::sqrt(double(recognitionPixels) / double(pixels));
    return QSize(std::max(1, int(size.width() * factor)), std::max(1, int(size.height() * factor)));
}

std::optional<QImage> ImageFile::load(const QString &path)
{
    QImageReader reader(path);
    reader.setAutoTransform(true); // a phone photo stands the way it was taken
    // Qt takes this limit in mebibytes, hence the division.
    reader.setAllocationLimit(int(maxDecodedBytes / (1024 * 1024)));
    const QSize size = reader.size();
    if (reader.canRead()) {
        const QSize target = size.isValid() ? recognitionSize(size) : size;
        if (target != size)
            reader.setScaledSize(target);
        QImage image = reader.read();
        if (!image.isNull()) {
            if (target != size && image.size() == target) {
                // The scan's resolution shrinks with it, so recognition still knows the letter size.
                const double factor = double(target.width()) / size.width();
                image.setDotsPerMeterX(int(image.dotsPerMeterX() * factor));
                image.setDotsPerMeterY(int(image.dotsPerMeterY() * factor));
            }
            return image;
        }
    }
    // Also reached when Qt knew the format but could not decode the picture.
    return loadWithLeptonica(path);
}
