/*
 * Shows one page in the web engine and reports its loads, downloads and content through the
 * handlers, leaving the decisions to them. onLoading() translates the engine's load states,
 * onDownload() asks for a path and follows the transfer to its end, and readPage() runs a script
 * whose answer arrives later. The views share one profile and thus its cookies, and a download
 * request reaches each of them, so each has to pick out its own.
 */
#include "WebActView.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPointer>
#include <QRegularExpression>
#include <QWebEngineDownloadRequest>
#include <QWebEngineLoadingInfo>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineSettings>

using namespace Qt::Literals::StringLiterals;

namespace {

// Chromium's code for a load that was given up: stopped, or turned into a download.
constexpr int abortedCode = -3;

// The page's visible text, and the addresses of documents shown in its embedded frames: a frame of this site
// tells its document's type, one of another site only its address.
QString pageScript(const QStringList &documentTypes)
{
    // For a readable frame the actual content type replaces the declared one. A listed type is
    // enough by itself; a path ending in .pdf also counts unless the type begins with text/. So
    // /act.pdf without a type is taken, /act.pdf served as text/html is not, and /file?id=5 needs
    // a listed type. The inner try keeps a denied frame in the running by its address, the outer
    // one skips a single bad element without losing the rest.
    static const QString script = uR"((function () {
  var types = %1;
  var text = document.body ? document.body.innerText : '';
  var frames = [];
  document.querySelectorAll('iframe, frame, embed, object').forEach(function (e) {
    try {
      var src = e.src || e.data || '';
      if (!src) return;
      var type = (e.type || '').toLowerCase();
      try {
        if (e.contentDocument) type = (e.contentDocument.contentType || '').toLowerCase();
      } catch (denied) {}
      var pdfPath = /\.pdf$/i.test(new URL(src, document.baseURI).pathname);
      if (types.indexOf(type) >= 0 || (pdfPath && type.indexOf('text/') !== 0)) frames.push(src);
    } catch (err) {}
  });
  return {text: typeof text === 'string' ? text : '', frames: frames};
})())"_s;
    // Written as JSON: a type reaches the script as a string, whatever it holds.
    const QJsonArray types = QJsonArray::fromStringList(documentTypes);
    return script.arg(QString::fromUtf8(QJsonDocument(types).toJson(QJsonDocument::Compact)));
}

} // namespace

WebActView::WebActView(const QUrl &url, const WebActViews::Handlers &handlers, QWidget *parent)
    : QWebEngineView(parent), m_url(url), m_handlers(handlers)
{
    // The page is the view's child and the profile the application's, so the page goes first: a
    // profile must outlive its pages.
    setPage(new QWebEnginePage(sharedProfile(), this));
    connect(page(), &QWebEnginePage::loadingChanged, this, &WebActView::onLoading);
    connect(sharedProfile(), &QWebEngineProfile::downloadRequested, this, &WebActView::onDownload);
}

WebActView::~WebActView()
{
    // A download still running for this view would leave a half-written act behind; what it reports while
    // it goes reaches nobody.
    m_handlers = {};
    // The pointers are weak because the view does not own the requests, and one may already be
    // gone.
    for (const QPointer<QWebEngineDownloadRequest> &download : std::as_const(m_downloads)) {
        if (download && !download->isFinished())
            download->cancel();
    }
}

void WebActView::load()
{
    // The base class has to be named: this load() without arguments hides the inherited ones.
    QWebEngineView::load(m_url);
}

void WebActView::stop()
{
    page()->triggerAction(QWebEnginePage::Stop);
}

void WebActView::download(const QUrl &url)
{
    // The engine answers with downloadRequested, so the file takes the same way through
    // onDownload() as a clicked link.
    page()->download(url);
}

void WebActView::readPage(const QStringList &documentTypes)
{
    // The script's answer comes asynchronously, perhaps after the view was deleted.
    const QPointer<WebActView> self(this);
    page()->runJavaScript(pageScript(documentTypes), [self](const QVariant &v) {
        if (!self || !self->m_handlers.pageContent)
            return;
        const QVariantMap content = v.toMap();
        const QVariant text = content.value(u"text"_s);
        QList<QUrl> frames;
        for (const QVariant &frame : content.value(u"frames"_s).toList())
            frames.append(QUrl(frame.toString()));
        // If the script gave no usable result, the map is empty and the handler gets an empty text
        // and no frames, so the page check still gets its answer.
        self->m_handlers.pageContent(text.typeId() == QMetaType::QString ? text.toString() : QString(),
                                     frames);
    });
}

QWebEngineProfile *WebActView::sharedProfile()
{
    static QPointer<QWebEngineProfile> profile;
    // Made on first use. The application owns it, and the weak pointer becomes null if it is
    // deleted.
    if (!profile) {
        profile = new QWebEngineProfile(u"court-sites"_s, QCoreApplication::instance());
        // The profile has a name and so keeps its data on disk; this policy saves session cookies
        // there as well, so a court site's session can carry over to the next run.
        profile->setPersistentCookiesPolicy(QWebEngineProfile::ForcePersistentCookies);
        profile->setHttpUserAgent(browserIdentity(profile->httpUserAgent()));
        // Documents are downloaded and read, never shown inside the page.
        profile->settings()->setAttribute(QWebEngineSettings::PdfViewerEnabled, false);
        profile->settings()->setAttribute(QWebEngineSettings::PluginsEnabled, false);
    }
    return profile;
}

QString WebActView::browserIdentity(const QString &engineIdentity)
{
    // Takes the spaces before the token along: "A/1 QtWebEngine/2 B/3" becomes "A/1 B/3".
    static const QRegularExpression toolkit(u"\\s*QtWebEngine/\\S+"_s);
    QString identity = engineIdentity;
    identity.remove(toolkit);
    return identity.simplified();
}

void WebActView::onLoading(const QWebEngineLoadingInfo &info)
{
    switch (info.status()) {
    case QWebEngineLoadingInfo::LoadStartedStatus:
        if (m_handlers.loadStarted)
            m_handlers.loadStarted();
        break;
    case QWebEngineLoadingInfo::LoadSucceededStatus:
        if (m_handlers.loadSucceeded)
            m_handlers.loadSucceeded();
        break;
    case QWebEngineLoadingInfo::LoadStoppedStatus:
        if (m_handlers.loadFailed)
            m_handlers.loadFailed(info.errorString(), true);
        break;
    case QWebEngineLoadingInfo::LoadFailedStatus:
        // A stopped load above counts as aborted in any case; a failed one only with this code,
        // and other codes are passed on as real failures.
        if (m_handlers.loadFailed)
            m_handlers.loadFailed(info.errorString(), info.errorCode() == abortedCode);
        break;
    }
}

void WebActView::onDownload(QWebEngineDownloadRequest *download)
{
    // The profile is shared by every sheet: only this view's downloads are its own.
    if (download->page() != page() || download->state() != QWebEngineDownloadRequest::DownloadRequested)
        return;
    const QString path =
        m_handlers.downloadStarted ? m_handlers.downloadStarted(download->suggestedFileName()) : QString();
    if (path.isEmpty()) {
        download->cancel();
        return;
    }
    // Noted before it starts, so the destructor can cancel it at any stage.
    m_downloads.append(download);
    const QFileInfo file(path);
    // The directory and the name must both be set before accept(); later changes have no effect.
    download->setDownloadDirectory(file.absolutePath());
    download->setDownloadFileName(file.fileName());
    // Connected before accept(), so even a very short transfer is reported. Finished also covers
    // cancelled and interrupted downloads, hence the look at the state.
    connect(download, &QWebEngineDownloadRequest::isFinishedChanged, this, [this, download, path] {
        if (!download->isFinished())
            return;
        if (download->state() == QWebEngineDownloadRequest::DownloadCompleted) {
            if (m_handlers.downloadFinished)
                m_handlers.downloadFinished(path);
        } else if (m_handlers.downloadFailed) {
            m_handlers.downloadFailed(download->interruptReasonString());
        }
    });
    download->accept();
}
