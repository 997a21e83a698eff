#pragma once

#include <QImage>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

class QThreadPool;

// Text recognition with tesseract. Each worker thread keeps one recogniser (loading the language models takes
// a quarter of a second); the pages of one act are recognised side by side on a small pool of its own.
class OcrEngine
{
public:
    // Preferred recognition languages, in order: Russian and English, and Armenian for Armenian courts.
    static QStringList preferredLanguages();

    // The lines of one image in reading order, or nothing when the engine cannot run (no language model).
    static std::optional<QStringList> recognise(const QImage &image);
    // recognise() for each image, in the order given; an image the engine failed on gives nothing.
    static QList<std::optional<QStringList>> recogniseAll(const QList<QImage> &images);

    // Why recognise() gave nothing, for the error the caller passes on.
    static QString unavailableReason();

    static QThreadPool &pool();
};
