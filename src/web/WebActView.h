#pragma once

#include "WebActViews.h"

#include <QList>
#include <QPointer>
#include <QUrl>
#include <QWebEngineView>

class QWebEngineDownloadRequest;
class QWebEngineLoadingInfo;
class QWebEngineProfile;

// The web view of the in-app browser: a court page loaded with a desktop browser's identity and the
// application's persistent site data (a site check passed once stays passed). It reports its loads, downloads
// and page texts through its handlers; the program decides what becomes of them, and where a download goes.
class WebActView : public QWebEngineView, public WebActViews::View
{
    Q_OBJECT
public:
    WebActView(const QUrl &url, const WebActViews::Handlers &handlers, QWidget *parent = nullptr);
    ~WebActView() override;

    QUrl link() const { return m_url; }

    QWidget *widget() override { return this; }
    void load() override;
    void stop() override;
    void download(const QUrl &url) override;
    void readPage(const QStringList &documentTypes) override;

    // The one browser profile of the application, kept on disk across sheets and launches.
    static QWebEngineProfile *sharedProfile();
    // The engine's own identity without its toolkit token: what the desktop browser of the same engine says.
    static QString browserIdentity(const QString &engineIdentity);

private:
    void onLoading(const QWebEngineLoadingInfo &info);
    void onDownload(QWebEngineDownloadRequest *download);

    QUrl m_url;
    WebActViews::Handlers m_handlers;
    QList<QPointer<QWebEngineDownloadRequest>> m_downloads;
};
