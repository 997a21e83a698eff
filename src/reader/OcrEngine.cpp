#include "OcrEngine.h"

#include "DocumentEngineLoader.h"
#include "DocumentEngines.h"

#include <QFile>
#include <QPainter>
#include <QSemaphore>
#include <QThread>
#include <QThreadPool>
#include <atomic>
#include <cmath>
#include <memory>
#include <optional>

namespace {

// Recognisers loaded on live workers; their memory is no longer free but stays theirs.
std::atomic<int> s_loaded{0};

struct Recogniser
{
    std::unique_ptr<DocumentEngines::Recogniser> engine;
    ~Recogniser()
    {
        if (engine)
            --s_loaded;
    }
};

thread_local Recogniser t_recogniser;

// This thread's recogniser, or null with `failure` saying why there is none.
DocumentEngines::Recogniser *recogniser(QString &failure)
{
    if (t_recogniser.engine)
        return t_recogniser.engine.get();
    QString missing;
    DocumentEngines *engines = DocumentEngineLoader::engines(&missing);
    if (!engines) {
        failure = QStringLiteral("Text recognition is not available: ") + missing;
        return nullptr;
    }
    const QByteArray languages = OcrEngine::preferredLanguages().join(u'+').toLatin1();
    t_recogniser.engine = engines->recogniser(languages);
    if (!t_recogniser.engine) {
        failure = QStringLiteral("Text recognition is not available: no language data was found.");
        return nullptr;
    }
    ++s_loaded;
    return t_recogniser.engine.get();
}

// Transparent areas would turn black on the way to grey; scans are read on white paper.
QImage toGrey(const QImage &image)
{
    if (!image.hasAlphaChannel())
        return image.convertToFormat(QImage::Format_Grayscale8);
    QImage flat(image.size(), QImage::Format_RGB32);
    flat.fill(Qt::white);
    QPainter painter(&flat);
    painter.drawImage(0, 0, image);
    painter.end();
    return flat.convertToFormat(QImage::Format_Grayscale8);
}

// What one worker may take: its recogniser with the three language models, and a page of the largest
// size rendered in colour, in grey, and in the engine's own copies.
constexpr qint64 workerBytes = 400LL * 1024 * 1024;

// Memory the system can give without swapping, from the kernel's own estimate; unknown is taken as plenty.
std::optional<qint64> availableMemory()
{
    QFile meminfo(QStringLiteral("/proc/meminfo"));
    if (!meminfo.open(QIODevice::ReadOnly))
        return std::nullopt;
    // A regular read: the file reports a size of zero, so readLine() is used rather than readAll().
    while (!meminfo.atEnd()) {
        const QByteArray line = meminfo.readLine();
        if (!line.startsWith("MemAvailable:"))
            continue;
        bool ok = false;
        const qint64 kilobytes = line.mid(13).trimmed().split(' ').value(0).toLongLong(&ok);
        if (ok)
            return kilobytes * 1024;
    }
    return std::nullopt;
}

// Five minutes of quiet before a worker ends and drops its recogniser.
constexpr int workerExpiryMs = 5 * 60 * 1000;

} // namespace

QStringList OcrEngine::preferredLanguages()
{
    return {QStringLiteral("rus"), QStringLiteral("eng"), QStringLiteral("hye")};
}

OcrEngine::Result OcrEngine::recognise(const QImage &image)
{
    Result result;
    DocumentEngines::Recogniser *engine = recogniser(result.failure);
    if (!engine)
        return result;
    if (image.isNull() || image.width() < 3 || image.height() < 3)
        return result; // nothing to read is not a failure of the engine

    const QImage grey = toGrey(image);
    const int dpi = int(std::lround(image.dotsPerMeterX() * 0.0254));
    std::optional<QStringList> lines = engine->lines(grey, dpi >= 70 && dpi <= 2400 ? dpi : 0);
    if (!lines) {
        result.failure = QStringLiteral("Text recognition failed on an image of %1 × %2 pixels.")
                             .arg(image.width())
                             .arg(image.height());
        return result;
    }
    result.lines = std::move(*lines);
    return result;
}

QList<OcrEngine::Result> OcrEngine::recogniseAll(const QList<QImage> &images)
{
    return recogniseEach(images.size(), [&images](qsizetype i) { return images[i]; });
}

QList<OcrEngine::Result> OcrEngine::recogniseEach(qsizetype count,
                                                  const std::function<QImage(qsizetype)> &imageAt)
{
    // Plain runnables and a semaphore rather than futures: waiting on a future may run a task that has
    // not started on the waiting thread, which would then load a recogniser of its own.
    QList<Result> results(count);
    QThreadPool &workers = pool();
    workers.setMaxThreadCount(workerLimit());
    QSemaphore done;
    for (qsizetype i = 0; i < count; ++i) {
        Result *slot = &results[i];
        workers.start([i, slot, &imageAt, &done] {
            *slot = recognise(imageAt(i));
            done.release();
        });
    }
    done.acquire(int(count));
    return results;
}

int OcrEngine::workerLimit()
{
    const int cores = std::max(1, QThread::idealThreadCount());
    const std::optional<qint64> available = availableMemory();
    if (!available)
        return cores;
    // Loaded recognisers already hold their memory; leaving it out would shrink the pool act after act.
    const qint64 held = qint64(s_loaded.load()) * workerBytes;
    return int(std::clamp<qint64>((*available + held) / workerBytes, 1, cores));
}

QThreadPool &OcrEngine::pool()
{
    // Never destroyed: at exit the engine's own caches are gone before a static pool would end its threads,
    // and each thread's recogniser would then tear down into freed memory.
    static QThreadPool *const pool = [] {
        auto *p = new QThreadPool;
        p->setMaxThreadCount(std::max(1, QThread::idealThreadCount()));
        p->setExpiryTimeout(workerExpiryMs);
        return p;
    }();
    return *pool;
}
