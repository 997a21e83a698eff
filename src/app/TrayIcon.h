#pragma once

#include <QObject>
#include <QPointer>
#include <QSystemTrayIcon>

class MenuBarView;
class PauseTimer;
class QMenu;
class VelmoraApp;

// The application's icon in the desktop's tray: a click brings a main window, its menu opens a window, the
// settings, or quits. It waits for a tray that appears only later; while there is none, the application ends
// with its last window.
class TrayIcon : public QObject
{
    Q_OBJECT
public:
    explicit TrayIcon(VelmoraApp &app, QObject *parent = nullptr);
    ~TrayIcon() override;

    static bool available();
    // Whether the icon is in a tray now.
    bool isShown() const;
    QSystemTrayIcon *icon() const { return m_icon; }
    QMenu *menu() const { return m_menu; }

    // What a click (the panel, once no second click follows) or a double click (a window) on the icon does.
    void activate(QSystemTrayIcon::ActivationReason reason);

    // The panel of the next hearings and the do-now tasks, shown at the icon (made on first use).
    MenuBarView *showPanel();
    MenuBarView *panel() const;

    // The menu's texts again, in the current language.
    void retext();

private:
    VelmoraApp &m_app;
    QSystemTrayIcon *m_icon = nullptr;
    QMenu *m_menu = nullptr;
    QPointer<MenuBarView> m_panel;
    PauseTimer *m_clickPause = nullptr;
};
