/*
 * Fetches a web link and turns it into an act's text. Control runs from startDownload, which sends
 * the request and watches its size, to finishDownload, which settles failures and sorts the body
 * by its leading bytes. A recognised format is saved to disk and read back from there, while
 * anything else is passed on in memory as a page with its charset. AfterDownload carries that
 * choice back to the coroutine, which runs the reading on another thread. The size watcher and the
 * coroutine share one flag, and requests started on the same thread share one network manager.
 */
#include "LinkFetcher.h"

#include "ActReader.h"
#include "Clock.h"
#include "GraphemeCount.h"
#include "HtmlText.h"
#include "OdtReader.h"
#include "PlainFileName.h"
#include "ZipArchive.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QThread>
#include <QtConcurrent/QtConcurrentRun>
#include <memory>
#include <qcoro/qcorofuture.h>
#include <qcoro/qcoronetworkreply.h>

namespace {

constexpr qint64 sniffLength = 5; // and 12 for WebP, whose mark stands after its size
constexpr qsizetype nameLength = 60;
constexpr qsizetype htmlMinimum = 300;

const QByteArray userAgent = "Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/537.36 (KHTML, like Gecko) "
                             "Chrome/120.0.0.0 Safari/537.36";
const QByteArray acceptTypes = "text/html,application/pdf,application/xhtml+xml,*/*;q=0.8";
const QByteArray acceptLanguages = "ru,hy;q=0.9,en;q=0.8";

// The wait for a reply can resume from inside the reply's own finished signal, where deleting it
// directly would pull the object from under its caller. Deletion is therefore left to the event
// loop.
struct ReplyDeleter
{
    void operator()(QNetworkReply *reply) const { reply->deleteLater(); }
};

// Control characters and path separators have no place in a file name; NUL least of all.
QString safeName(const QString &name)
{
    QString out = name;
    for (QChar &c : out) {
        if (c == u'/' || c == u'\\' || c.category() == QChar::Other_Control)
            c = u'_';
    }
    return out;
}

QString lastSegmentWithoutExtension(const QUrl &link)
{
    // The path stays encoded until it has been split, so an escaped slash does not count as a
    // separator: "/docs/a%2Fb.pdf" gives the segment "a/b.pdf", then "a/b", which safeName turns
    // into "a_b".
    QString path = link.path(QUrl::FullyEncoded);
    while (path.endsWith(u'/'))
        path.chop(1);
    if (path.isEmpty())
        return QString();
    const QString segment = QUrl::fromPercentEncoding(path.mid(path.lastIndexOf(u'/') + 1).toUtf8());
    const qsizetype dot = segment.lastIndexOf(u'.');
    // A dot in first place is part of the name, not the start of an extension: ".act" stays whole,
    // while "act.17.pdf" becomes "act.17".
    return dot > 0 ? segment.left(dot) : segment;
}

} // namespace

QString LinkFetcher::documentExtension(const QByteArray &body)
{
    // first() must not be asked for more bytes than there are, so a short or empty body gives a
    // shorter head that matches fewer marks.
    const QByteArrayView head = QByteArrayView(body).first(std::min<qsizetype>(body.size(), sniffLength));
    if (head.startsWith("%PDF"))
        return QStringLiteral("pdf");
    if (head.startsWith("PK\x03\x04")) {
        // A ZIP is named after what it holds: an OpenDocument text is no Word file.
        ZipArchive zip;
        if (zip.openData(body)) {
            if (zip.contains(QStringLiteral("word/document.xml")))
                return QStringLiteral("docx");
            // With the loose test off, the archive's own mimetype entry has to name an
            // OpenDocument text; a content.xml alone does not count, and such an archive stays
            // "zip".
            if (OdtReader::recognises(zip, false))
                return QStringLiteral("odt");
        }
        return QStringLiteral("zip");
    }
    if (head.startsWith("{\\rtf"))
        return QStringLiteral("rtf");
    if (head.startsWith("\xD0\xCF\x11\xE0"))
        return QStringLiteral("doc");
    // A linked scan goes to recognition, not to the page reader.
    if (head.startsWith("\xFF\xD8\xFF"))
        return QStringLiteral("jpg");
    if (head.startsWith("\x89PNG"))
        return QStringLiteral("png");
    if (head.startsWith("GIF8"))
        return QStringLiteral("gif");
    if (head.startsWith("II*\0") || head.startsWith("MM\0*"))
        return QStringLiteral("tiff");
    // This test looks at the whole body because bytes 8 to 11 lie beyond the head. The length
    // check must come before sliced(), which requires the range to exist.
    if (body.startsWith("RIFF") && body.size() >= 12 && QByteArrayView(body).sliced(8, 4) == "WEBP")
        return QStringLiteral("webp");
    return QString();
}

QString LinkFetcher::fileNameFor(const QUrl &link, const QString &extension, qint64 seconds)
{
    QString name = lastSegmentWithoutExtension(link);
    // A last segment of "%2F" decodes to a bare slash, which says nothing about the document, so
    // the host is used for it too.
    if (name.isEmpty() || name == u"/")
        name = link.host();
    if (name.isEmpty())
        name = QStringLiteral("act");
    // The extension is added after the cut, so a long name cannot push it off. For
    // "/docs/act%2017.pdf" at second 1700000000 the result is "1700000000_act 17.pdf".
    return QString::number(seconds) + u'_' + GraphemeCount::prefix(safeName(name), nameLength) + u'.' +
           extension;
}

std::variant<QString, ActReaderError> LinkFetcher::saveNew(const QString &folder, const QString &name,
                                                           const QByteArray &bytes)
{
    QDir dir(folder);
    // mkpath(".") creates the folder itself along with any missing parents.
    if (!dir.exists() && !dir.mkpath(QStringLiteral(".")))
        return ActReaderError::platform(QStringLiteral("Cannot create the folder %1").arg(folder));
    const qsizetype dot = name.lastIndexOf(u'.');
    const QString base = dot > 0 ? name.left(dot) : name;
    const QString extension = dot > 0 ? name.mid(dot) : QString();
    for (int n = 1; n < 10000; ++n) {
        // The number goes before the extension: "5_act.pdf" is followed by "5_act-2.pdf", and the
        // last one tried is "5_act-9999.pdf".
        const QString candidate = n == 1 ? name : base + u'-' + QString::number(n) + extension;
        if (!PlainFileName::isPlain(candidate))
            return ActReaderError::unreadable();
        const QString path = dir.filePath(candidate);
        QFile file(path);
        // NewOnly makes the check and the creation one step, so two downloads saving at the same
        // moment cannot both take a name. Opening also fails for other reasons, hence the look at
        // whether the file exists: a taken name moves on to the next number, anything else ends
        // the search.
        if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            if (QFileInfo::exists(path))
                continue;
            return ActReaderError::platform(file.errorString());
        }
        // Writes are buffered, so a full disk may show only at the flush.
        if (file.write(bytes) != bytes.size() || !file.flush()) {
            // The message is copied first because closing and removing the file can reset it.
            const QString error = file.errorString();
            file.close();
            file.remove(); // a half-written act is of no use to anyone
            return ActReaderError::platform(error);
        }
        file.close();
        return path;
    }
    return ActReaderError::platform(QStringLiteral("No free file name in %1").arg(folder));
}

QString LinkFetcher::charsetOf(const QString &contentType)
{
    for (const QString &part : contentType.split(u';')) {
        const QString p = part.trimmed();
        if (p.startsWith(u"charset=", Qt::CaseInsensitive)) {
            QString value = p.mid(8).trimmed();
            // A lone quote mark both starts and ends the value, so the size is checked before two
            // characters are cut off. The header 'text/html; Charset="windows-1251"' gives
            // windows-1251.
            if (value.size() >= 2 && value.startsWith(u'"') && value.endsWith(u'"'))
                value = value.mid(1, value.size() - 2);
            return value;
        }
    }
    return QString();
}

QNetworkAccessManager *LinkFetcher::manager()
{
    // The pointer clears itself when the manager is deleted, so a later call on the thread makes a
    // new one instead of using a dead object.
    thread_local QPointer<QNetworkAccessManager> shared;
    if (!shared) {
        shared = new QNetworkAccessManager;
        QCoreApplication *app = QCoreApplication::instance();
        // On the application's thread the manager is deleted with the application object; on any
        // other it goes when that thread finishes.
        if (app && QThread::currentThread() == app->thread())
            shared->setParent(app);
        else
            QObject::connect(QThread::currentThread(), &QThread::finished, shared, &QObject::deleteLater);
    }
    return shared;
}

namespace {

// What is left to do once the body is in: either the outcome is known, or a saved copy or a page must be
// read.
struct AfterDownload
{
    // When this is set the work is over and the other fields are not looked at. Otherwise an empty
    // savedPath means the page is to be read, even if its body is empty.
    std::optional<ActResult> outcome;
    QString savedPath;
    QByteArray page;
    QString charset;
};

QNetworkReply *startDownload(const QUrl &link, const FetchOptions &options, std::shared_ptr<bool> tooLarge)
{
    QNetworkRequest request(link);
    request.setRawHeader("User-Agent", userAgent);
    request.setRawHeader("Accept", acceptTypes);
    request.setRawHeader("Accept-Language", acceptLanguages);
    // Redirects are followed, except from https down to http.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setTransferTimeout(int(options.timeout.count()));
    QNetworkReply *reply = LinkFetcher::manager()->get(request);
    if (options.stop)
        QObject::connect(options.stop, &QObject::destroyed, reply, &QNetworkReply::abort);
    const qint64 maxBytes = options.maxBytes;
    QObject::connect(reply, &QNetworkReply::downloadProgress, reply,
                     [reply, tooLarge, maxBytes](qint64 received, qint64 total) {
                         // An announced total above the limit ends the download without waiting
                         // for that many bytes; an unknown total is reported as -1 and never trips
                         // the test. The flag is set before abort(), which can finish the reply
                         // and wake the waiting coroutine at once.
                         if (!*tooLarge && (received > maxBytes || total > maxBytes)) {
                             *tooLarge = true;
                             reply->abort();
                         }
                     });
    return reply;
}

AfterDownload finishDownload(QNetworkReply *reply, bool tooLarge, const QUrl &link, const QString &folder)
{
    AfterDownload next;
    // Tested first, because the abort for size also leaves the reply cancelled and would otherwise
    // be reported as a time-out.
    if (tooLarge) {
        next.outcome = ActResult::failure(ActReaderError::unreadable());
        return next;
    }
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // An HTTP failure such as 404 also sets the reply's error, so the status is examined before it
    // to keep the code in the result. Without any response there is no status, and the error check
    // below decides.
    if (status.isValid() && (status.toInt() < 200 || status.toInt() > 299)) {
        next.outcome = ActResult::failure(ActReaderError::http(status.toInt()));
        return next;
    }
    if (reply->error() != QNetworkReply::NoError) {
        // The transfer time-out aborts the reply, which then calls itself cancelled; say what happened.
        const QString description = reply->error() == QNetworkReply::OperationCanceledError
                                        ? QStringLiteral("Operation timed out")
                                        : reply->errorString();
        next.outcome = ActResult::failure(ActReaderError::platform(description));
        return next;
    }
    const QByteArray body = reply->readAll();
    const QString extension = LinkFetcher::documentExtension(body);
    if (extension.isEmpty()) {
        next.page = body;
        next.charset = LinkFetcher::charsetOf(reply->header(QNetworkRequest::ContentTypeHeader).toString());
        return next;
    }
    const qint64 seconds = Clock::now().toSecsSinceEpoch();
    auto saved = LinkFetcher::saveNew(folder, LinkFetcher::fileNameFor(link, extension, seconds), body);
    if (auto *error = std::get_if<ActReaderError>(&saved))
        next.outcome = ActResult::failure(*error);
    else
        next.savedPath = std::get<QString>(saved);
    return next;
}

ActResult readPage(const QByteArray &page, const QString &charset)
{
    const QString text = HtmlText::strip(page, charset);
    // A page with too little text, such as a bare notice, counts as having none.
    return GraphemeCount::trimmedLongerThan(text, htmlMinimum) ? ActResult::ofText(text)
                                                               : ActResult::failure(ActReaderError::noText());
}

ActResult readSaved(const QString &path)
{
    ActResult result = ActReader::text(path);
    // The path is set whether or not the reading succeeded, so the caller can still find the saved
    // document.
    result.file = path;
    return result;
}

bool isWebLink(const QUrl &link)
{
    const QString scheme = link.scheme().toLower();
    return link.isValid() && !link.host().isEmpty() && (scheme == u"http" || scheme == u"https");
}

} // namespace

// The coroutine itself only waits; everything else happens in plain functions around the two waits.
QCoro::Task<ActResult> LinkFetcher::fetch(QUrl link, QString folder, FetchOptions options)
{
    // Only web links: a court page has no business pointing at local files.
    if (!isWebLink(link))
        co_return ActResult::failure(ActReaderError::unreadable());

    // Held jointly by the coroutine and the progress handler, so it stays valid for whichever of
    // them lasts longer.
    auto tooLarge = std::make_shared<bool>(false);
    std::unique_ptr<QNetworkReply, ReplyDeleter> reply(startDownload(link, options, tooLarge));
    co_await reply.get();
    const AfterDownload next = finishDownload(reply.get(), *tooLarge, link, folder);
    // Everything needed has been copied into next, so the reply is let go before the reading,
    // which may take long.
    reply.reset();
    if (next.outcome)
        co_return *next.outcome;
    // Pages and documents are read off the calling thread: a long page must not stop the window.
    if (next.savedPath.isEmpty())
        co_return co_await QtConcurrent::run(readPage, next.page, next.charset);

    // The path is handed over by value, so the worker does not depend on this coroutine's
    // variables.
    co_return co_await QtConcurrent::run(readSaved, next.savedPath);
}
