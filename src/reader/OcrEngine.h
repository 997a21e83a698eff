#pragma once

#include <QImage>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

class QThreadPool;

// Text recognition through the document engines. Each worker thread keeps one recogniser (loading the
// language models takes a quarter of a second) for a few minutes after its last page, so the next act starts
// at once; the pages of an act are made and recognised side by side on a pool sized by the machine's cores
// and free memory.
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
    // recognise() for `count` images that `imageAt` makes on the workers (a PDF page is rendered there), so
    // pages are made side by side and only as many are in memory as workers run. `imageAt` is called from
    // several threads at once. In the order of their index.
    static QList<Result> recogniseEach(qsizetype count, const std::function<QImage(qsizetype)> &imageAt);

    // How many recognisers may run side by side now: one per core, fewer when free memory cannot hold them.
    static int workerLimit();
    static QThreadPool &pool();
};
