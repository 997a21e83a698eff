/*
 * Builds the browser sheet and joins three parts: the view, which reports through handlers; the
 * coordinator, which judges the reports and emits signals; and the CourtController, which receives
 * the result. The constructor wires them without loading anything, begin() starts the timers and
 * the first load on a later turn of the event loop, and handOver() closes the sheet before it
 * passes the act on. When the engine cannot be loaded, the coordinator and the view stay null and
 * the buttons still work.
 */
#include "WebActSheet.h"

#include "AppPaths.h"
#include "Banner.h"
#include "CourtController.h"
#include "L10n.h"
#include "TextStyles.h"
#include "ThemeColors.h"
#include "TintedIcon.h"
#include "ViewPalette.h"
#include "WebActCoordinator.h"
#include "WebActEngine.h"
#include "WebActViews.h"

#include <QDesktopServices>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QShortcut>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

WebActSheet::WebActSheet(const QUrl &url, std::optional<QUuid> target, CourtController *court,
                         QWidget *parent, WebActViews *views)
    : QWidget(parent), m_url(url), m_target(target), m_court(court), m_status(L(u"web.loading"_s))
{
    setObjectName(u"webActSheet"_s);
    setFixedSize(820, 660);
    const ThemeColors &theme = ThemeColors::current();
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(10);

    auto *header = new QHBoxLayout;
    header->setSpacing(10);
    auto *globe = new QLabel(this);
    const int iconSize = QFontMetrics(TextStyles::font(TextStyles::Style::title2, font())).height();
    globe->setPixmap(
        TintedIcon::pixmap(u"globe"_s, ViewPalette::color(theme.accent), iconSize, devicePixelRatioF()));
    header->addWidget(globe, 0, Qt::AlignVCenter);
    auto *titles = new QVBoxLayout;
    titles->setSpacing(2);
    auto *title = new QLabel(L(u"web.title"_s), this);
    QFont titleFont = TextStyles::font(TextStyles::Style::title3, font());
    titleFont.setBold(true);
    title->setFont(titleFont);
    titles->addWidget(title);
    // An address without a host, such as a file: link, is shown whole, so the label is not left
    // blank.
    auto *host = new QLabel(url.host().isEmpty() ? url.toString() : url.host(), this);
    host->setObjectName(u"webHost"_s);
    host->setFont(TextStyles::font(TextStyles::Style::callout, font()));
    QPalette muted = host->palette();
    muted.setColor(QPalette::WindowText, ViewPalette::color(theme.mutedText()));
    host->setPalette(muted);
    // The text comes from the link, so it must not be read as markup.
    host->setTextFormat(Qt::PlainText);
    titles->addWidget(host);
    header->addLayout(titles);
    header->addStretch(1);
    m_progress = new QProgressBar(this);
    m_progress->setRange(0, 0); // busy, without a measure
    m_progress->setTextVisible(false);
    m_progress->setFixedSize(48, 8);
    header->addWidget(m_progress, 0, Qt::AlignVCenter);
    column->addLayout(header);

    m_banner = new Banner(u"info.circle"_s, ViewPalette::color(theme.accent), m_status, this);
    column->addWidget(m_banner);

    auto *frame = new QFrame(this);
    frame->setObjectName(u"webFrame"_s);
    // The selector names this frame, so the border is not applied to the widgets inside it.
    frame->setStyleSheet(u"#webFrame { border: 1px solid %1; border-radius: 10px; }"_s.arg(
        ViewPalette::color(theme.line).name()));
    auto *inside = new QVBoxLayout(frame);
    inside->setContentsMargins(1, 1, 1, 1);
    QString engineError;
    if (!views)
        views = WebActEngine::views(&engineError);
    if (views) {
        m_coordinator = new WebActCoordinator(this);
        // The view keeps these handlers and can outlive the coordinator, which the destructor
        // deletes first. The weak pointer, copied into each handler, turns such late calls into
        // no-ops.
        const QPointer<WebActCoordinator> decides = m_coordinator;
        WebActViews::Handlers handlers;
        handlers.loadStarted = [decides] {
            if (decides)
                decides->loadStarted();
        };
        handlers.loadSucceeded = [decides] {
            if (decides)
                decides->loadSucceeded();
        };
        handlers.loadFailed = [decides](const QString &description, bool aborted) {
            if (decides)
                decides->loadFailed(description, aborted);
        };
        handlers.downloadStarted = [decides](const QString &suggestedName) {
            // Without a coordinator the empty path makes the view cancel the download.
            return decides ? decides->downloadStarted(suggestedName, AppPaths::acts()) : QString();
        };
        handlers.downloadFinished = [decides](const QString &path) {
            if (decides)
                decides->downloadFinished(path);
        };
        handlers.downloadFailed = [decides](const QString &description) {
            if (decides)
                decides->downloadFailed(description);
        };
        handlers.pageContent = [decides](const QString &text, const QList<QUrl> &frameDocuments) {
            if (decides)
                decides->pageContent(text, frameDocuments);
        };
        // The coordinator has to exist by now, since connectView() connects to its signals. No
        // report is lost, because loading waits for begin().
        connectView(views->create(url, handlers, frame));
        inside->addWidget(m_view);
        // On the next turn of the event loop, once whoever opened the sheet has set it up.
        QMetaObject::invokeMethod(this, &WebActSheet::begin, Qt::QueuedConnection);
    }
    column->addWidget(frame, 1);

    auto *buttons = new QHBoxLayout;
    auto *external = new QPushButton(L(u"web.openSafari"_s), this);
    external->setObjectName(u"openExternally"_s);
    // Inside a dialog, Enter would otherwise be able to press this button.
    external->setAutoDefault(false);
    connect(external, &QPushButton::clicked, this, [this] { QDesktopServices::openUrl(m_url); });
    buttons->addWidget(external);
    buttons->addStretch(1);
    auto *cancel = new QPushButton(L(u"cancel"_s), this);
    cancel->setObjectName(u"cancel"_s);
    cancel->setAutoDefault(false);
    connect(cancel, &QPushButton::clicked, this, &WebActSheet::cancel);
    buttons->addWidget(cancel);
    column->addLayout(buttons);
    // A shortcut covers the whole window by default, so it does not depend on the sheet itself
    // having the focus.
    auto *escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(escape, &QShortcut::activated, this, &WebActSheet::cancel);

    // Without the web engine the page can still be opened in the desktop browser.
    if (!m_view)
        setStatus(L(u"web.fail"_s) + u": "_s + engineError, true);
}

WebActSheet::~WebActSheet()
{
    // The decisions go first: what the view reports while it goes (a download it cancels) reaches nobody.
    delete m_coordinator;
    // Deleted here and not left to the frame, so this object's members still exist while the view
    // goes. Deleting a null pointer does nothing, which covers the sheet without an engine.
    delete m_view;
}

void WebActSheet::connectView(WebActViews::View *view)
{
    // Both pointers lead to the same view, but only m_view becomes null when the widget is
    // deleted; m_page would dangle, so m_view is the one to test.
    m_page = view;
    m_view = view->widget();
    connect(m_coordinator, &WebActCoordinator::status, this, &WebActSheet::setStatus);
    connect(m_coordinator, &WebActCoordinator::fileReady, this, &WebActSheet::handOverFile);
    connect(m_coordinator, &WebActCoordinator::pageAccepted, this, &WebActSheet::handOverPage);
    // The view is the context object of this and the next two connections: Qt drops them when it
    // is deleted, so m_page is not used after that.
    connect(m_coordinator, &WebActCoordinator::stopWanted, m_view, [this] { m_page->stop(); });
    connect(m_coordinator, &WebActCoordinator::downloadWanted, m_view,
            [this](const QUrl &url) { m_page->download(url); });
    connect(m_coordinator, &WebActCoordinator::pageTextWanted, m_view,
            [this] { m_page->readPage(WebActCoordinator::fileTypes); });
}

void WebActSheet::begin()
{
    // The call was queued, so the view may have gone in the meantime.
    if (!m_view)
        return;
    m_coordinator->start();
    // Called by hand so that the load limit already runs before the engine gives its first sign;
    // the engine's own report of the start then calls it again.
    m_coordinator->loadStarted();
    m_page->load();
}

void WebActSheet::setStatus(const QString &status, bool failed)
{
    // The web engine's error texts can carry the markup of its own error page: the banner shows plain text.
    const QString text = Qt::mightBeRichText(status)
                             ? QTextDocumentFragment::fromHtml(status).toPlainText().simplified()
                             : status;
    m_status = text;
    m_failed = failed;
    const ThemeColors &theme = ThemeColors::current();
    if (failed)
        m_banner->set(u"exclamationmark.triangle.fill"_s, ViewPalette::color(theme.warning), text);
    else
        m_banner->set(u"info.circle"_s, ViewPalette::color(theme.accent), text);
    // The busy bar returns with the next status that is no failure, for example when a download
    // starts after a failed load.
    m_progress->setVisible(!failed);
}

void WebActSheet::handOverFile(const QString &path)
{
    // The path is captured by value: the signal's argument belongs to the sender, which may be
    // deleted when the sheet closes.
    handOver([path](CourtController &court, const QUrl &link, const std::optional<QUuid> &target) {
        court.ingestDownloaded(path, link, target);
    });
}

void WebActSheet::handOverPage(const QString &text)
{
    handOver([text](CourtController &court, const QUrl &link, const std::optional<QUuid> &target) {
        court.ingestPage(text, link, target);
    });
}

// `ingest` belongs to the calling function's stack frame, not to the sheet, so it can still be
// called once the sheet is gone. Below setSheet() only locals and this argument may be used, no
// members.
void WebActSheet::handOver(const Ingest &ingest)
{
    // The sheet goes first, so the controller may show the review it makes of the act; closing it may delete
    // this view, so what the controller needs is taken beforehand.
    const QPointer<CourtController> court = m_court;
    const QUrl link = m_url;
    const std::optional<QUuid> target = m_target;
    if (!court)
        return;
    court->setSheet(std::nullopt);
    // Tested again, because closing the sheet runs code that could also end the controller.
    if (court)
        ingest(*court, link, target);
}

void WebActSheet::cancel()
{
    // The sheet does not hide or delete itself; clearing the controller's sheet is the whole
    // request. With the controller gone, nothing happens.
    if (m_court)
        m_court->setSheet(std::nullopt);
}
