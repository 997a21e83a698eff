/*
 * Turns a case document on disk, or a list of images, into one text result, choosing the reader by
 * the lower-cased file extension. PDFs take the longest path: the text layer of each page is
 * measured first, and that decides whether the layer is returned, only the poor pages are
 * recognised, or the document's first pages are recognised as images. Recognition renders pages
 * through a shared pool of open documents, which is the one piece of state that needs a lock.
 * Formats without a reader here go to the importer. The lists of types and file patterns offered
 * to callers are built separately from that dispatch, so a new format has to be added to both.
 */
#include "ActReader.h"

#include "DocReader.h"
#include "DocumentEngineLoader.h"
#include "DocumentImporter.h"
#include "FileBytes.h"
#include "GraphemeCount.h"
#include "HtmlText.h"
#include "ImageFile.h"
#include "OcrEngine.h"
#include "OcrText.h"
#include "PdfText.h"
#include "TextDecoder.h"

#include <QFileInfo>
#include <QImageReader>
#include <mutex>
#include <vector>

namespace {

// Pages rendered side by side: a document renders one page of a document at a time, so each worker borrows a
// document of its own, opened once and handed on to the next page.
class PdfCopies
{
public:
    PdfCopies(QString path, std::unique_ptr<DocumentEngines::Pdf> first) : m_path(std::move(path))
    {
        m_free.push_back(std::move(first));
    }

    // Null when the page cannot be rendered.
    QImage render(int index)
    {
        // A document is borrowed under the lock, but opening and rendering happen outside it, so
        // that workers do not wait for each other's pages. With four renders at once, the first
        // takes the document given to the constructor and the other three open their own; later
        // pages reuse those four.
        std::unique_ptr<DocumentEngines::Pdf> document;
        {
            const std::lock_guard lock(m_mutex);
            if (!m_free.empty()) {
                document = std::move(m_free.back());
                m_free.pop_back();
            }
        }
        if (!document)
            document = PdfText::open(m_path);
        if (!document)
            return QImage();
        QImage image = PdfText::renderPage(*document, index, ActReader::ocrScale);
        // The document goes back even when the image came out null, since a page that fails says
        // nothing about the next one.
        const std::lock_guard lock(m_mutex);
        m_free.push_back(std::move(document));
        return image;
    }

private:
    QString m_path;
    std::mutex m_mutex;
    std::vector<std::unique_ptr<DocumentEngines::Pdf>> m_free;
};

// A typed cover letter with a scanned act behind it: the pages without a text layer of their own are
// recognised, the others kept, all in page order.
ActResult readMixedPdf(PdfCopies &copies, QStringList pages, const QList<int> &scanned)
{
    const QList<OcrEngine::Result> recognised =
        OcrEngine::recogniseEach(scanned.size(), [&](qsizetype i) { return copies.render(scanned[i]); });
    // Results are matched by position in the scanned list, not by page number: with scanned pages
    // {2, 5}, recognised[1] replaces pages[5]. Scanned pages that the caller cut off the list keep
    // whatever little text they had.
    for (qsizetype i = 0; i < scanned.size(); ++i) {
        // Without the engine the typed pages still stand; a page's own few characters stay unless
        // recognition found more.
        const QString text = OcrText::mend(recognised[i].lines.join(u'\n'));
        const QString &own = pages[scanned[i]];
        if (recognised[i].failure.isEmpty() && text.trimmed().size() > own.trimmed().size())
            pages[scanned[i]] = text;
    }
    const QString joined = pages.join(u'\n');
    if (!GraphemeCount::trimmedLongerThan(joined, ActReader::ocrMinimum))
        return ActResult::failure(ActReaderError::noText());
    return ActResult::ofText(joined);
}

// The recognised pages in order, each followed by a blank line.
ActResult recognisedText(const QList<OcrEngine::Result> &pages)
{
    QString output;
    for (const OcrEngine::Result &page : pages) {
        // One failed page fails the whole result and drops the text gathered so far, unlike the
        // mixed PDF above, where typed pages remain to fall back on.
        if (!page.failure.isEmpty())
            return ActResult::failure(ActReaderError::platform(page.failure));
        output += OcrText::mend(page.lines.join(u'\n')) + QStringLiteral("\n\n");
    }
    if (!GraphemeCount::trimmedLongerThan(output, ActReader::ocrMinimum))
        return ActResult::failure(ActReaderError::noText());
    return ActResult::ofText(output);
}

// The first pages of a scanned PDF, recognised; a page that cannot be rendered is left out.
ActResult ocrPdf(PdfCopies &copies, int pageCount)
{
    const int count = std::min(pageCount, ActReader::ocrPages);
    // Elements are char because std::vector<bool> packs its flags into shared words, where workers
    // writing neighbouring flags would race.
    std::vector<char> rendered(size_t(count), 0); // each worker sets its own element
    const QList<OcrEngine::Result> recognised = OcrEngine::recogniseEach(count, [&](qsizetype i) {
        QImage image = copies.render(int(i));
        rendered[size_t(i)] = !image.isNull();
        return image;
    });
    QList<OcrEngine::Result> pages;
    // Leaving out unrendered pages keeps a failure reported for them from failing the whole
    // document in recognisedText. With three pages and flags {1, 0, 1}, results 0 and 2 go on,
    // still in page order.
    for (qsizetype i = 0; i < count; ++i) {
        if (rendered[size_t(i)])
            pages.append(recognised[i]);
    }
    return recognisedText(pages);
}

ActResult readPdf(const QString &path)
{
    QString engineError;
    std::unique_ptr<DocumentEngines::Pdf> document = PdfText::open(path, &engineError);
    // An open that fails without a message counts as an unreadable file; a message is passed on as
    // a platform error.
    if (!document)
        return ActResult::failure(engineError.isEmpty() ? ActReaderError::unreadable()
                                                        : ActReaderError::platform(engineError));
    const QStringList pages = PdfText::pageTexts(*document, path);
    QList<int> scanned;
    for (int i = 0; i < pages.size(); ++i) {
        if (!GraphemeCount::trimmedLongerThan(pages[i], ActReader::pageTextMinimum))
            scanned.append(i);
    }
    // Where every page has a text layer, or none has, the document is typed or scanned as a whole.
    const int pageCount = document->pageCount();
    // Of ten pages, one to nine poor ones lead here; none or all ten fall through to the checks on
    // the whole document.
    if (!scanned.isEmpty() && scanned.size() < pages.size()) {
        PdfCopies copies(path, std::move(document));
        return readMixedPdf(copies, pages,
                            scanned.first(std::min<qsizetype>(scanned.size(), ActReader::mixedOcrPages)));
    }
    const QString layer = pages.join(u'\n');
    // Pages that are each too short may still add up to enough text here, and then nothing is
    // recognised.
    if (GraphemeCount::trimmedLongerThan(layer, ActReader::textLayerMinimum))
        return ActResult::ofText(layer);
    // The move leaves document null, which is why the page count was read earlier.
    PdfCopies copies(path, std::move(document));
    return ocrPdf(copies, pageCount);
}

ActResult readImage(const QString &path)
{
    const std::optional<QImage> image = ImageFile::load(path);
    if (!image)
        return ActResult::failure(ActReaderError::unreadable());
    return ActReader::ocr(QList<QImage>{*image});
}

ActResult readPlainText(const QString &path)
{
    auto bytes = FileBytes::read(path);
    // A failed read and undecodable bytes both end as unreadable, while readHtml passes the read
    // error on unchanged.
    if (std::holds_alternative<ActReaderError>(bytes))
        return ActResult::failure(ActReaderError::unreadable());
    if (auto text = TextDecoder::plainText(std::get<QByteArray>(bytes)))
        return ActResult::ofText(*text);
    return ActResult::failure(ActReaderError::unreadable());
}

ActResult readHtml(const QString &path)
{
    auto bytes = FileBytes::read(path);
    if (auto *error = std::get_if<ActReaderError>(&bytes))
        return ActResult::failure(*error);
    return ActResult::ofText(ActReader::html(std::get<QByteArray>(bytes)));
}

} // namespace

const QStringList &ActReader::imageExtensions()
{
    // Entries must be lower case, because text() lower-cases the suffix before looking it up.
    static const QStringList list = {QStringLiteral("png"),  QStringLiteral("jpg"), QStringLiteral("jpeg"),
                                     QStringLiteral("heic"), QStringLiteral("tif"), QStringLiteral("tiff"),
                                     QStringLiteral("bmp"),  QStringLiteral("gif"), QStringLiteral("webp")};
    return list;
}

ActResult ActReader::text(const QString &path)
{
    // Only the part after the last dot counts, so "act.v2.PDF" is read as "pdf".
    const QString extension = QFileInfo(path).suffix().toLower();
    if (extension == u"pdf")
        return readPdf(path);
    if (imageExtensions().contains(extension))
        return readImage(path);
    if (extension == u"txt" || extension == u"text" || extension == u"md")
        return readPlainText(path);
    if (extension == u"htm" || extension == u"html")
        return readHtml(path);
    return DocumentImporter::import(path, extension);
}

void ActReader::warmUp()
{
    DocumentEngineLoader::engines();
}

ActResult ActReader::ocr(const QList<QImage> &images)
{
    // No page limit applies here, unlike for a scanned PDF: every image passed in is handed to
    // recognition.
    return recognisedText(OcrEngine::recogniseAll(images));
}

QString ActReader::html(const QByteArray &bytes, const QString &encodingName)
{
    return HtmlText::strip(bytes, encodingName);
}

QCoro::Task<ActResult> ActReader::fetch(QUrl link, QString folder, FetchOptions options)
{
    // Not a coroutine itself: it moves its own copies of the arguments on and returns the
    // fetcher's task.
    return LinkFetcher::fetch(std::move(link), std::move(folder), options);
}

QList<ActFileType> ActReader::types()
{
    QList<ActFileType> types = {
        {QStringLiteral("pdf"), {QStringLiteral("pdf")}},
        {QStringLiteral("rtf"), {QStringLiteral("rtf")}},
        {QStringLiteral("rtfd"), {QStringLiteral("rtfd")}},
        {QStringLiteral("text"), {QStringLiteral("txt"), QStringLiteral("text"), QStringLiteral("md")}},
        {QStringLiteral("html"), {QStringLiteral("html"), QStringLiteral("htm")}},
    };
    // Images this build can decode: Qt's plugins, plus TIFF and WebP through the recognition engine's
    // library.
    QStringList images;
    const QList<QByteArray> decodable = QImageReader::supportedImageFormats();
    for (const QString &extension : imageExtensions()) {
        // This filter affects only what is offered; text() still tries every extension in
        // imageExtensions(). The three engine formats always pass, so the image entry is never
        // empty.
        const bool viaEngine = extension == u"tif" || extension == u"tiff" || extension == u"webp";
        if (viaEngine || decodable.contains(extension.toLatin1()))
            images.append(extension);
    }
    types.append({QStringLiteral("image"), images});
    types.append({QStringLiteral("docx"), {QStringLiteral("docx")}});
    if (DocReader::available())
        types.append({QStringLiteral("doc"), {QStringLiteral("doc")}});
    types.append({QStringLiteral("odt"), {QStringLiteral("odt")}});
    return types;
}

QStringList ActReader::filePatterns()
{
    QStringList patterns;
    // Built from types() on each call, so the patterns leave out the same undecodable images and
    // unavailable formats; the first is "*.pdf".
    for (const ActFileType &type : types()) {
        for (const QString &extension : type.extensions)
            patterns.append(QStringLiteral("*.") + extension);
    }
    return patterns;
}
