#pragma once

#include "WebActCoordinator.h"

#include <QList>
#include <QPointer>
#include <QUrl>
#include <QWebEngineView>

class QWebEngineDownloadRequest;
class QWebEngineLoadingInfo;
class QWebEngineProfile;

// The web view of the in-app browser: a court page loaded with a desktop browser's identity and the
// application's persistent site data (a site check passed once stays passed), whose documents are downloaded
// into the act folder. Its coordinator decides what becomes of them.
class WebActView : public QWebEngineView
{
    Q_OBJECT
public:
    explicit WebActView(const QUrl &url, QWidget *parent = nullptr);
    ~WebActView() override;

    WebActCoordinator *coordinator() const { return m_coordinator; }
    QUrl link() const { return m_url; }

    // Starts the load (and the slow-site timer); the sheet calls it once it has connected the signals.
    void begin();

    // The one browser profile of the application, kept on disk across sheets and launches.
    static QWebEngineProfile *sharedProfile();
    // The engine's own identity without its toolkit token: what the desktop browser of the same engine says.
    static QString browserIdentity(const QString &engineIdentity);

Q_SIGNALS:
    void fileDownloaded(const QString &path);
    void pageTextAccepted(const QString &text);
    void statusChanged(const QString &text, bool failed);

private:
    void onLoading(const QWebEngineLoadingInfo &info);
    void onDownload(QWebEngineDownloadRequest *download);

    QUrl m_url;
    WebActCoordinator *m_coordinator;
    QList<QPointer<QWebEngineDownloadRequest>> m_downloads;
};
