#include "ImageFile.h"

#include <QFile>
#include <QImageReader>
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
        height <= 0 || qint64(width) * height > ImageFile::maxPixels)
        return std::nullopt;
    PIX *pix = pixRead(name.constData());
    if (!pix)
        return std::nullopt;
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

std::optional<QImage> ImageFile::load(const QString &path)
{
    QImageReader reader(path);
    reader.setAutoTransform(true); // a phone photo stands the way it was taken
    const QSize size = reader.size();
    if (reader.canRead() && (!size.isValid() || qint64(size.width()) * size.height() <= maxPixels)) {
        QImage image = reader.read();
        if (!image.isNull())
            return image;
    }
    return loadWithLeptonica(path);
}
