#include "WindowRoot.h"

#include "CourtSheetView.h"
#include "L10n.h"
#include "MainView.h"
#include "PauseTimer.h"
#include "Settings.h"
#include "ViewPalette.h"
#include "Workspace.h"
#include "WorkspaceManager.h"
#include "WorkspaceWindow.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>

#if QT_CONFIG(xcb)
#include <xcb/xcb.h>
#endif

using namespace Qt::Literals::StringLiterals;

namespace {

// On X11 what a paint sends to the display waits in the connection's buffer until the event loop next asks
// for events; the content is built first, so the frame is sent on its way now (the display copies it while
// the content is built).
void sendFrame()
{
#if QT_CONFIG(xcb)
    auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    // Other platforms (offscreen) may answer the question without a connection.
    if (xcb_connection_t *connection = x11 ? x11->connection() : nullptr)
        xcb_flush(connection);
#endif
}

// The window's look before its content is there: the theme's background, and the signal to build the content
// once it has been painted.
class WindowFrame : public QWidget
{
public:
    explicit WindowFrame(WindowRoot *root) : QWidget(root), m_root(root) { setObjectName(u"windowFrame"_s); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.fillRect(rect(), ViewPalette::background(QRectF(rect())));
        if (!m_asked) {
            m_asked = true;
            // Runs once the painted frame has been handed to the display.
            QMetaObject::invokeMethod(
                m_root,
                [root = m_root] {
                    sendFrame();
                    root->ensureContent();
                },
                Qt::QueuedConnection);
        }
    }

private:
    WindowRoot *m_root;
    bool m_asked = false;
};

QSize fitted(QSize wanted, const QScreen *screen)
{
    if (!screen)
        return wanted;
    // A small laptop screen less its panels cannot hold the full size; the window then fills what there is.
    return wanted.boundedTo(screen->availableGeometry().size() - QSize(40, 60));
}

} // namespace

WindowRoot::WindowRoot(const QString &profileId, AppServices services, QWidget *parent)
    : QMainWindow(parent), m_pid(profileId), m_services(std::move(services))
{
    setObjectName(u"mainWindow"_s);
    setAttribute(Qt::WA_DeleteOnClose);
    setCentralWidget(new WindowFrame(this));
    const QScreen *screen = QGuiApplication::primaryScreen();
    setMinimumSize(fitted(minimumContent, screen));
    resize(fitted(defaultContent, screen));
    retitle();
}

WindowRoot::~WindowRoot() = default;

Workspace *WindowRoot::workspace() const
{
    return m_content ? m_content->workspace() : nullptr;
}

CourtController *WindowRoot::court() const
{
    return m_content ? m_content->court() : nullptr;
}

void WindowRoot::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    // Should the frame never be painted (a window opened minimised), the content still comes.
    if (!m_content)
        PauseTimer::once(250, this, [this] { ensureContent(); });
}

void WindowRoot::ensureContent()
{
    if (m_content)
        return;
    if (!m_framed) {
        m_framed = true;
        Q_EMIT framed();
    }
    // The default task store first: the local workspace shares it, and its first use may make the day's
    // backup.
    m_services.defaultStore();
    WorkspaceManager &manager = m_services.manager();
    if (!m_following) {
        m_following = true;
        connect(&manager, &WorkspaceManager::profilesChanged, this, &WindowRoot::checkListed);
    }
    checkListed();
    build(m_pid);
}

void WindowRoot::checkListed()
{
    if (!m_services.manager().allIDs().contains(m_pid))
        setPid(Workspace::localID);
    retitle(); // a profile added or removed may make this one's title need its server, or no longer
}

void WindowRoot::setPid(const QString &profileId)
{
    if (!m_content) {
        m_pid = profileId;
        return;
    }
    const bool listed = m_services.manager().allIDs().contains(profileId);
    m_pid = listed ? profileId : Workspace::localID;
    if (m_content->workspace()->id() != m_pid)
        build(m_pid);
}

void WindowRoot::switchProfile(const QString &profileId)
{
    setPid(profileId);
    Settings::app().setValue(u"lastProfile"_s, m_pid);
}

void WindowRoot::build(const QString &identity)
{
    WorkspaceManager &manager = m_services.manager();
    std::shared_ptr<Workspace> workspace = manager.workspace(identity);
    m_pid = workspace->id();
    QPointer<WindowRoot> self(this);
    auto *content = new WorkspaceWindow(
        workspace, manager,
        [self](const QString &id) {
            if (self)
                self->switchProfile(id);
        },
        m_services.defaultStore(), this);
    WorkspaceWindow *old = m_content;
    m_content = content;
    // takeCentralWidget keeps the old content alive: a view of it may be what asked for the switch.
    QWidget *previous = takeCentralWidget();
    setCentralWidget(content);
    content->show();
    if (old && old->mainView())
        old->mainView()->retire();
    if (previous) {
        previous->hide();
        previous->deleteLater();
    }
    connect(content, &WorkspaceWindow::viewRebuilt, this, &WindowRoot::retitle);
    retitle();
    if (!m_contentShown) {
        content->installEventFilter(this);
        // Should the content never be painted (a window opened minimised), what waits for it comes all the
        // same.
        PauseTimer::once(250, this, [this] { markContentShown(); });
    }
    Q_EMIT contentBuilt();
}

bool WindowRoot::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Paint && watched == m_content.data()) {
        watched->removeEventFilter(this);
        // Runs once the painted content has been handed to the display.
        QMetaObject::invokeMethod(
            this, [this] { markContentShown(); }, Qt::QueuedConnection);
    }
    return QMainWindow::eventFilter(watched, event);
}

void WindowRoot::markContentShown()
{
    if (m_contentShown)
        return;
    m_contentShown = true;
    Q_EMIT contentShown();
}

void WindowRoot::rebuildAppearance()
{
    if (m_content)
        m_content->rebuildView();
    else if (centralWidget())
        centralWidget()->update();
    retitle();
}

void WindowRoot::retitle()
{
    setWindowTitle(m_content ? m_content->title() : L(u"app"_s));
}

void WindowRoot::closeEvent(QCloseEvent *event)
{
    if (CourtSheetView *sheet = CourtSheetView::editedSheet(this)) {
        event->ignore();
        const QPointer<WindowRoot> self(this);
        sheet->askToKeepEdits([self](bool gone) {
            if (gone && self)
                self->close();
        });
        return;
    }
    QMainWindow::closeEvent(event);
}
