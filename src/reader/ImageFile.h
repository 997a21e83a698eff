#pragma once

#include <QImage>
#include <QString>
#include <algorithm>
#include <cmath>
#include <optional>

// A scanned act as a bitmap: Qt's image readers first, then the recognition engine's own image library for
// formats Qt has no plugin for here (TIFF, WebP).
class ImageFile
{
public:
    // No image whose decoded bitmap would take more than this is decoded at all.
    static constexpr qint64 maxDecodedBytes = 256LL * 1024 * 1024;
    // Larger images (a page scanned at 1200 dpi) are scaled down to `recognitionPixels` for recognition:
    // up to here an image fits the budget even in 32 bits a pixel.
    static constexpr qint64 maxPixels = maxDecodedBytes / 4;
    // An A4 page at 300 dpi.
    static constexpr qint64 recognitionPixels = 2480LL * 3508;

    static std::optional<QImage> load(const QString &path);
    // The size an image of `size` is recognised at: unchanged up to maxPixels, else recognitionPixels. Here
    // so that the document engines' plug-in scales by the same rule.
    static QSize recognitionSize(QSize size)
    {
        const qint64 pixels = qint64(size.width()) * size.height();
        if (pixels <= maxPixels)
            return size;
        const double factor = std::sqrt(double(recognitionPixels) / double(pixels));
        return QSize(std::max(1, int(size.width() * factor)), std::max(1, int(size.height() * factor)));
    }
};
