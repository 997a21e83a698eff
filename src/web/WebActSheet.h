#pragma once

#include "WebActViews.h"

#include <QPointer>
#include <QUrl>
#include <QUuid>
#include <QWidget>
#include <functional>
#include <optional>

class Banner;
class CourtController;
class QProgressBar;
class WebActCoordinator;

// The in-app browser sheet for one court page: the link's host, a status line and the page itself. A
// document the page gives out is downloaded into the act folder, and a page whose text reads as a court act
// is taken as it is; either result closes the sheet first and then goes to the window's intake controller.
// Its view comes from `views`, by default from the browser plug-in, and only reports what happens in it: the
// sheet's coordinator decides, here in the program, under the program's clock and timers. The user may open
// the link in the desktop browser instead, or cancel.
class WebActSheet : public QWidget
{
    Q_OBJECT
public:
    WebActSheet(const QUrl &url, std::optional<QUuid> target, CourtController *court,
                QWidget *parent = nullptr, WebActViews *views = nullptr);
    ~WebActSheet() override;

    QUrl url() const { return m_url; }
    std::optional<QUuid> target() const { return m_target; }
    QString status() const { return m_status; }
    bool failed() const { return m_failed; }
    // The web view; null when the web engine could not be loaded.
    QWidget *view() const { return m_view; }
    WebActCoordinator *coordinator() const { return m_coordinator; }

    void setStatus(const QString &text, bool failed);

private:
    void connectView(WebActViews::View *view);
    void begin();
    void handOverFile(const QString &path);
    void handOverPage(const QString &text);
    using Ingest = std::function<void(CourtController &, const QUrl &, const std::optional<QUuid> &)>;
    void handOver(const Ingest &ingest);
    void cancel();

    QUrl m_url;
    std::optional<QUuid> m_target;
    QPointer<CourtController> m_court;
    QString m_status;
    bool m_failed = false;
    Banner *m_banner = nullptr;
    QProgressBar *m_progress = nullptr;
    WebActCoordinator *m_coordinator = nullptr;
    QPointer<QWidget> m_view;
    WebActViews::View *m_page = nullptr; // the view's own face; used while m_view lives
};
