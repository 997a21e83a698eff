#include "ImageFile.h"

#include "DocumentEngineLoader.h"
#include "DocumentEngines.h"

#include <QImageReader>

namespace {

// Formats Qt cannot read here go to the recognition engine's own image library, in the engines' plug-in.
std::optional<QImage> loadWithEngines(const QString &path)
{
    DocumentEngines *engines = DocumentEngineLoader::engines();
    return engines ? engines->loadImage(path) : std::nullopt;
}

} // namespace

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
                return loadWithEngines(path);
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
    return loadWithEngines(path);
}
