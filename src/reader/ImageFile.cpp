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
    if (pixReadHeader(name.constData(), &format, &width, &height, &bps, &spp, &colormap) != 0 || width <= 0 ||
        height <= 0)
        return std::nullopt;
    const QSize size(width, height);
    const QSize target = ImageFile::recognitionSize(size);
    const bool scaling = target != size;
    // The library keeps colour in 32 bits a pixel, everything else in what the file has. Bilevel, grey and
    // colour images are scaled from there; any other depth first becomes a grey copy at full size.
    const qint64 depth = spp >= 3 ? 32 : qint64(std::max(1, bps * std::max(1, spp)));
    const bool direct = colormap == 0 && (depth == 1 || depth == 8 || depth == 32);
    const qint64 bits = scaling && !direct ? depth + 8 : depth;
    if (qint64(width) * height * bits / 8 > ImageFile::maxDecodedBytes)
        return std::nullopt;
    PIX *pix = pixRead(name.constData());
    if (!pix)
        return std::nullopt;
    if (scaling) {
        PIX *scaled = nullptr;
        const l_int32 d = pixGetDepth(pix);
        if (pixGetColormap(pix) == nullptr && d == 1) {
            // Into grey as it shrinks: that keeps the strokes of a fine scan a bilevel scaling would drop.
            scaled = pixScaleToGray(pix, l_float32(target.width()) / l_float32(width));
        } else if (pixGetColormap(pix) == nullptr && (d == 8 || d == 32)) {
            scaled = pixScaleToSize(pix, target.width(), target.height());
        } else if (PIX *grey = pixConvertTo8(pix, 0)) {
            scaled = pixScaleToSize(grey, target.width(), target.height());
            pixDestroy(&grey);
        }
        pixDestroy(&pix);
        if (!scaled)
            return std::nullopt;
        pix = scaled;
    }
    PIX *rgb = pixGetDepth(pix) == 32 ? pix : pixConvertTo32(pix);
    if (rgb != pix)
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
    reader.setAllocationLimit(int(maxDecodedBytes / (1024 * 1024)));
    const QSize size = reader.size();
    if (reader.canRead()) {
        const QSize target = size.isValid() ? recognitionSize(size) : size;
        if (target != size) {
            // A reader that cannot decode straight to the smaller size would hold the whole image in 32 bits.
            if (!reader.supportsOption(QImageIOHandler::ScaledSize))
                return loadWithLeptonica(path);
            reader.setScaledSize(target);
        }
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
    return loadWithLeptonica(path);
}
