#include "DocumentEnginesPlugin.h"

#include "ImageFile.h"

#include <QFile>
#include <dlfcn.h>
#include <leptonica/allheaders.h>
#include <mutex>
#include <poppler-qt6.h>
#include <tesseract/baseapi.h>
#include <tesseract/resultiterator.h>

namespace {

class PopplerPdf : public DocumentEngines::Pdf
{
public:
    explicit PopplerPdf(std::unique_ptr<Poppler::Document> document) : m_document(std::move(document)) {}

    int pageCount() const override { return m_document->numPages(); }
    QString pageText(int index) const override
    {
        const std::unique_ptr<Poppler::Page> page = m_document->page(index);
        return page ? page->text(QRectF()) : QString();
    }
    QSizeF pageSize(int index) const override
    {
        const std::unique_ptr<Poppler::Page> page = m_document->page(index);
        return page ? page->pageSizeF() : QSizeF();
    }
    QImage render(int index, double dpi) const override
    {
        const std::unique_ptr<Poppler::Page> page = m_document->page(index);
        return page ? page->renderToImage(dpi, dpi) : QImage();
    }

private:
    std::unique_ptr<Poppler::Document> m_document;
};

void quietPoppler()
{
    // Damaged files make poppler print a line per problem; the reader reports the outcome itself.
    static std::once_flag once;
    std::call_once(once,
                   [] { Poppler::setDebugErrorFunction([](const QString &, const QVariant &) {}, {}); });
}

// The engine parallelises inside one page with OpenMP; with one recogniser per worker that only multiplies
// threads, which then spin against each other. OMP_THREAD_LIMIT is read once when the OpenMP runtime loads,
// so a running process switches nested teams off through the runtime instead. The setting belongs to the
// calling thread: every worker makes it for itself before it recognises anything. The runtime came with this
// plug-in, out of the program's global scope, so it is asked for by name.
void limitOpenMpOnThisThread()
{
    using SetLevels = void (*)(int);
    static const SetLevels set = [] {
        void *runtime = dlopen("libgomp.so.1", RTLD_LAZY | RTLD_NOLOAD);
        return runtime ? reinterpret_cast<SetLevels>(dlsym(runtime, "omp_set_max_active_levels")) : nullptr;
    }();
    if (set)
        set(0);
}

class TesseractRecogniser : public DocumentEngines::Recogniser
{
public:
    explicit TesseractRecogniser(std::unique_ptr<tesseract::TessBaseAPI> api) : m_api(std::move(api)) {}

    std::optional<QStringList> lines(const QImage &grey, int dpi) override
    {
        m_api->SetImage(grey.constBits(), grey.width(), grey.height(), 1, int(grey.bytesPerLine()));
        if (dpi > 0)
            m_api->SetSourceResolution(dpi);
        if (m_api->Recognize(nullptr) != 0) {
            m_api->Clear();
            return std::nullopt;
        }
        QStringList out;
        std::unique_ptr<tesseract::ResultIterator> it(m_api->GetIterator());
        if (it && !it->Empty(tesseract::RIL_TEXTLINE)) {
            do {
                const std::unique_ptr<char[]> utf8(it->GetUTF8Text(tesseract::RIL_TEXTLINE));
                if (!utf8)
                    continue;
                QString line = QString::fromUtf8(utf8.get());
                while (line.endsWith(u'\n'))
                    line.chop(1);
                if (!line.trimmed().isEmpty())
                    out.append(line);
            } while (it->Next(tesseract::RIL_TEXTLINE));
        }
        m_api->Clear();
        return out;
    }

private:
    std::unique_ptr<tesseract::TessBaseAPI> m_api;
};

} // namespace

std::unique_ptr<DocumentEngines::Pdf> DocumentEnginesPlugin::openPdf(const QString &path)
{
    quietPoppler();
    std::unique_ptr<Poppler::Document> document = Poppler::Document::load(path);
    if (!document || document->isLocked())
        return nullptr;
    // Smooth edges read better than jagged ones.
    document->setRenderHint(Poppler::Document::Antialiasing);
    document->setRenderHint(Poppler::Document::TextAntialiasing);
    return std::make_unique<PopplerPdf>(std::move(document));
}

std::unique_ptr<DocumentEngines::Recogniser> DocumentEnginesPlugin::recogniser(const QByteArray &languages)
{
    limitOpenMpOnThisThread();
    auto api = std::make_unique<tesseract::TessBaseAPI>();
    if (api->Init(nullptr, languages.constData(), tesseract::OEM_LSTM_ONLY) != 0 &&
        api->Init(nullptr, nullptr, tesseract::OEM_LSTM_ONLY) != 0) {
        return nullptr;
    }
    api->SetVariable("debug_file", "/dev/null");
    return std::make_unique<TesseractRecogniser>(std::move(api));
}

std::optional<QImage> DocumentEnginesPlugin::loadImage(const QString &path)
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
