#include "WebActView.h"

#include "AppPaths.h"

#include <QCoreApplication>
#include <QFileInfo>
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
QString pageScript()
{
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
    QStringList quoted;
    for (const QString &type : WebActCoordinator::fileTypes)
        quoted.append(u'\'' + type + u'\'');
    return script.arg(u'[' + quoted.join(u',') + u']');
}

} // namespace

WebActView::WebActView(const QUrl &url, QWidget *parent)
    : QWebEngineView(parent), m_url(url), m_coordinator(new WebActCoordinator(this))
{
    setPage(new QWebEnginePage(sharedProfile(), this));
    connect(page(), &QWebEnginePage::loadingChanged, this, &WebActView::onLoading);
    connect(sharedProfile(), &QWebEngineProfile::downloadRequested, this, &WebActView::onDownload);
    connect(m_coordinator, &WebActCoordinator::status, this, &WebActView::statusChanged);
    connect(m_coordinator, &WebActCoordinator::fileReady, this, &WebActView::fileDownloaded);
    connect(m_coordinator, &WebActCoordinator::pageAccepted, this, &WebActView::pageTextAccepted);
    connect(m_coordinator, &WebActCoordinator::stopWanted, this,
            [this] { page()->triggerAction(QWebEnginePage::Stop); });
    connect(m_coordinator, &WebActCoordinator::downloadWanted, this,
            [this](const QUrl &url) { page()->download(url); });
    connect(m_coordinator, &WebActCoordinator::pageTextWanted, this, [this] {
        QPointer<WebActCoordinator> coordinator(m_coordinator);
        page()->runJavaScript(pageScript(), [coordinator](const QVariant &v) {
            if (!coordinator)
                return;
            const QVariantMap content = v.toMap();
            const QVariant text = content.value(u"text"_s);
            QList<QUrl> frames;
            for (const QVariant &frame : content.value(u"frames"_s).toList())
                frames.append(QUrl(frame.toString()));
            coordinator->pageContent(text.typeId() == QMetaType::QString ? text.toString() : QString(),
                                     frames);
        });
    });
}

WebActView::~WebActView()
{
    // A download still running for this view would leave a half-written act behind.
    for (const QPointer<QWebEngineDownloadRequest> &download : std::as_const(m_downloads)) {
        if (download && !download->isFinished())
            download->cancel();
    }
}

void WebActView::begin()
{
    m_coordinator->start();
    m_coordinator->loadStarted();
    load(m_url);
}

QWebEngineProfile *WebActView::sharedProfile()
{
    static QPointer<QWebEngineProfile> profile;
    if (!profile) {
        profile = new QWebEngineProfile(u"court-sites"_s, QCoreApplication::instance());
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
    static const QRegularExpression toolkit(u"\\s*QtWebEngine/\\S+"_s);
    QString identity = engineIdentity;
    identity.remove(toolkit);
    return identity.simplified();
}

void WebActView::onLoading(const QWebEngineLoadingInfo &info)
{
    switch (info.status()) {
    case QWebEngineLoadingInfo::LoadStartedStatus:
        m_coordinator->loadStarted();
        break;
    case QWebEngineLoadingInfo::LoadSucceededStatus:
        m_coordinator->loadSucceeded();
        break;
    case QWebEngineLoadingInfo::LoadStoppedStatus:
        m_coordinator->loadFailed(info.errorString(), true);
        break;
    case QWebEngineLoadingInfo::LoadFailedStatus:
        m_coordinator->loadFailed(info.errorString(), info.errorCode() == abortedCode);
        break;
    }
}

void WebActView::onDownload(QWebEngineDownloadRequest *download)
{
    // The profile is shared by every sheet: only this view's downloads are its own.
    if (download->page() != page() || download->state() != QWebEngineDownloadRequest::DownloadRequested)
        return;
    const QString path = m_coordinator->downloadStarted(download->suggestedFileName(), AppPaths::acts());
    if (path.isEmpty()) {
        download->cancel();
        return;
    }
    m_downloads.append(download);
    const QFileInfo file(path);
    download->setDownloadDirectory(file.absolutePath());
    download->setDownloadFileName(file.fileName());
    connect(download, &QWebEngineDownloadRequest::isFinishedChanged, m_coordinator, [this, download, path] {
        if (!download->isFinished())
            return;
        if (download->state() == QWebEngineDownloadRequest::DownloadCompleted)
            m_coordinator->downloadFinished(path);
        else
            m_coordinator->downloadFailed(download->interruptReasonString());
    });
    download->accept();
}
