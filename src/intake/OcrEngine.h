#pragma once

#include <QImage>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

class QThreadPool;

// Text recognition with tesseract. Each worker thread keeps one recogniser (loading the language models takes
// a quarter of a second); the pages of one act are recognised side by side on a small pool of its own.
class OcrEngine
{
public:
    // Preferred recognition languages, in order: Russian and English, and Armenian for Armenian courts.
    static QStringList preferredLanguages();

    struct Result
    {
        QStringList lines; // in reading order
        QString failure;   // why the engine could not read the image at all; empty when it could
    };

    static Result recognise(const QImage &image);
    // recognise() for each image, in the order given.
    static QList<Result> recogniseAll(const QList<QImage> &images);
    // recognise() for `count` images that `imageAt` makes on the calling thread (a PDF page is rendered
    // there), one ahead of the pool, so only a few are in memory at once. In the order of their index.
    static QList<Result> recogniseEach(qsizetype count, const std::function<QImage(qsizetype)> &imageAt);

    static QThreadPool &pool();
};
