#include "TrayIcon.h"

#include "AppDelegate.h"
#include "AppIcon.h"
#include "FileMenu.h"
#include "L10n.h"
#include "MenuBarView.h"
#include "PauseTimer.h"
#include "VelmoraApp.h"

#include <QApplication>
#include <QCursor>
#include <QMenu>
#include <QScreen>
#include <QSystemTrayIcon>

using namespace Qt::Literals::StringLiterals;

TrayIcon::TrayIcon(VelmoraApp &app, QObject *parent) : QObject(parent), m_app(app)
{
    m_menu = new QMenu();
    // The application's icon, as the windows have it (decoded once).
    const QIcon own = QApplication::windowIcon();
    m_icon = new QSystemTrayIcon(own.isNull() ? AppIcon::icon() : own, this);
    m_icon->setContextMenu(m_menu);
    // The panel waits until a second click can no longer come: shown at once, it would take that click for
    // itself (it grabs the mouse), and the tray would never see the double click.
    m_clickPause = new PauseTimer(QApplication::doubleClickInterval(), this);
    connect(m_clickPause, &PauseTimer::timeout, this, [this] { showPanel(); });
    connect(m_icon, &QSystemTrayIcon::activated, this, &TrayIcon::activate);
    retext();
    // Shown also while the desktop has no tray: the toolkit docks the icon once a tray appears.
    m_icon->show();
}

TrayIcon::~TrayIcon()
{
    delete m_panel.data();
    delete m_menu;
}

void TrayIcon::activate(QSystemTrayIcon::ActivationReason reason)
{
    // A click shows the panel of hearings and tasks; a double click brings a window.
    if (reason == QSystemTrayIcon::Trigger) {
        m_clickPause->start();
    } else if (reason == QSystemTrayIcon::DoubleClick) {
        m_clickPause->stop();
        m_app.delegate().reopen();
    }
}

MenuBarView *TrayIcon::panel() const
{
    return m_panel;
}

MenuBarView *TrayIcon::showPanel()
{
    if (!m_panel) {
        m_panel = new MenuBarView(&m_app.defaultStore());
        m_panel->setWindowFlags(Qt::Popup);
        m_panel->setAttribute(Qt::WA_DeleteOnClose, false);
    }
    m_panel->adjustSize();
    // Beside the icon where the tray tells where it is, else at the pointer; always on the screen.
    const QRect at = m_icon ? m_icon->geometry() : QRect();
    const QPoint anchor = at.isValid() ? at.bottomLeft() : QCursor::pos();
    const QScreen *screen = QGuiApplication::screenAt(anchor);
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    QRect frame(anchor, m_panel->size());
    if (screen) {
        const QRect room = screen->availableGeometry();
        if (frame.bottom() > room.bottom())
            frame.moveBottom(at.isValid() ? at.top() - 1 : room.bottom());
        if (frame.right() > room.right())
            frame.moveRight(room.right());
        frame.moveLeft(std::max(frame.left(), room.left()));
        frame.moveTop(std::max(frame.top(), room.top()));
    }
    m_panel->move(frame.topLeft());
    m_panel->show();
    return m_panel;
}

bool TrayIcon::available()
{
    return QSystemTrayIcon::isSystemTrayAvailable();
}

bool TrayIcon::isShown() const
{
    return m_icon && m_icon->isVisible() && available();
}

void TrayIcon::retext()
{
    // The panel is made again in the new language and theme when next shown.
    delete m_panel.data();
    if (!m_icon)
        return;
    m_icon->setToolTip(L(u"app"_s));
    m_menu->clear();
    m_menu->addAction(L(u"w.trayOpen"_s), this, [this] { m_app.delegate().reopen(); });
    m_menu->addAction(L(u"w.settings"_s), this, [this] { m_app.showSettings(); });
    // The task commands work without a window, as the application keeps running in the tray.
    m_menu->addSeparator();
    FileMenu::addWindowless(m_menu, [this]() -> TaskStore & { return m_app.defaultStore(); });
    m_menu->addSeparator();
    m_menu->addAction(L(u"w.trayQuit"_s), qApp, &QCoreApplication::quit);
}
