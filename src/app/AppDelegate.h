#pragma once

#include <QObject>

class VelmoraApp;

// Makes sure a main window is on screen: twice after launch, and whenever the user opens the application
// again (a later launch, the tray icon).
class AppDelegate : public QObject
{
    Q_OBJECT
public:
    static constexpr int firstCheckMs = 600;
    static constexpr int secondCheckMs = 2000;

    explicit AppDelegate(VelmoraApp &app, QObject *parent = nullptr);

    // Schedules the two checks after launch.
    void didFinishLaunching();
    // Opened again: a window when none is visible, and the newest visible window brought to the front.
    void reopen();
    // Unless a main window is visible and not minimised: brings back a minimised one, else opens a window on
    // the default profile. True when it did either.
    bool ensureWindow();
    // A window of the profile in front: the newest one showing it, else a new one on it.
    void showProfile(const QString &profileId);

private:
    VelmoraApp &m_app;
};
