#pragma once

#include <QImage>
#include <QString>
#include <optional>

// A scanned act as a bitmap: Qt's image readers first, then the recognition engine's own image library for
// formats Qt has no plugin for here (TIFF, WebP).
class ImageFile
{
public:
    static constexpr qint64 maxPixels = 100'000'000;

    static std::optional<QImage> load(const QString &path);
};
