#include "AppDelegate.h"

#include "VelmoraApp.h"
#include "WindowRoot.h"

#include "PauseTimer.h"

AppDelegate::AppDelegate(VelmoraApp &app, QObject *parent) : QObject(parent), m_app(app) {}

void AppDelegate::didFinishLaunching()
{
    PauseTimer::once(firstCheckMs, this, [this] { ensureWindow(); });
    PauseTimer::once(secondCheckMs, this, [this] { ensureWindow(); });
}

bool AppDelegate::ensureWindow()
{
    for (WindowRoot *w : m_app.windows())
        // A minimised window still counts as visible to the toolkit, but not to the user.
        if (w->isVisible() && !w->isMinimized())
            return false;
    // A window the user minimised comes back rather than another one of the same profile beside it: the
    // newest on the profile a new window would show, else the newest of all.
    const QString profile = VelmoraApp::defaultProfile();
    WindowRoot *w = nullptr;
    const QList<WindowRoot *> windows = m_app.windows();
    for (auto it = windows.rbegin(); it != windows.rend(); ++it)
        if ((*it)->isMinimized() && (!w || ((*it)->pid() == profile && w->pid() != profile)))
            w = *it;
    if (w) {
        w->setWindowState(w->windowState() & ~Qt::WindowMinimized);
        w->show();
    } else {
        w = m_app.openMainWindow();
    }
    w->raise();
    w->activateWindow();
    return true;
}

void AppDelegate::reopen()
{
    if (ensureWindow())
        return;
    const QList<WindowRoot *> windows = m_app.windows();
    for (auto it = windows.rbegin(); it != windows.rend(); ++it)
        if ((*it)->isVisible() && !(*it)->isMinimized()) {
            (*it)->raise();
            (*it)->activateWindow();
            return;
        }
}

void AppDelegate::showProfile(const QString &profileId)
{
    const QList<WindowRoot *> windows = m_app.windows();
    WindowRoot *shown = nullptr;
    for (auto it = windows.rbegin(); it != windows.rend() && !shown; ++it)
        if ((*it)->pid() == profileId)
            shown = *it;
    if (!shown)
        shown = m_app.openMainWindow(profileId);
    if (shown->isMinimized())
        shown->showNormal();
    shown->show();
    shown->raise();
    shown->activateWindow();
}
