#pragma once

#include <QByteArray>
#include <QImage>
#include <QObject>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

// The engines behind PDFs and scans: PDF pages, text recognition, and the image formats Qt has no reader for
// here. Their libraries are many and large, so they come as a plug-in loaded the first time an act needs them
// (DocumentEngineLoader) and a launch does not pay for them; the reader sees them only through this.
class DocumentEngines
{
public:
    // An open PDF. It serves one call at a time; the calls may come from any thread.
    class Pdf
    {
    public:
        virtual ~Pdf() = default;
        virtual int pageCount() const = 0;
        // The page's text layer; empty when the page cannot be loaded.
        virtual QString pageText(int index) const = 0;
        // The page's size in points; empty when the page cannot be loaded.
        virtual QSizeF pageSize(int index) const = 0;
        // The page rendered at `dpi`; null when it cannot be rendered.
        virtual QImage render(int index, double dpi) const = 0;
    };

    // A recogniser with its language models loaded; used by one thread at a time.
    class Recogniser
    {
    public:
        virtual ~Recogniser() = default;
        // The non-blank lines of a grey image in reading order (`dpi` 0 when unknown); nothing when the
        // engine failed on the image.
        virtual std::optional<QStringList> lines(const QImage &grey, int dpi) = 0;
    };

    virtual ~DocumentEngines() = default;
    // The document, or nothing when the file is no PDF that can be read (damaged, or locked by a password).
    virtual std::unique_ptr<Pdf> openPdf(const QString &path) = 0;
    // A recogniser of `languages` ("rus+eng"), made for the calling thread; a missing model is left out, and
    // nothing comes back when none loads.
    virtual std::unique_ptr<Recogniser> recogniser(const QByteArray &languages) = 0;
    // An image in a format only the recognition engine's own image library reads, scaled down to
    // ImageFile::recognitionSize; nothing when it cannot be read or would take more than
    // ImageFile::maxDecodedBytes.
    virtual std::optional<QImage> loadImage(const QString &path) = 0;
};

#define DocumentEngines_iid "org.pellanor.DocumentEngines/1"
Q_DECLARE_INTERFACE(DocumentEngines, DocumentEngines_iid)
