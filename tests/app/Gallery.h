#pragma once

// Pictures of what a user sees: the main states of the application in a theme, a language and a window size,
// shot from the real windows over sample data in a throw-away home, for people to look at.

#include "AppTheme.h"
#include "Lang.h"

#include <QImage>
#include <QList>
#include <QSize>
#include <QString>

#include <memory>

class TestServer;
class VelmoraApp;
class WindowRoot;
class WorkspaceManager;

class Gallery
{
public:
    enum class State
    {
        hearings,
        weekBoundary, // a hearing seven days away, among the samples
        empty,
        review,
        manual, // "Add manually" with the hearing switched on: the date and its time
        card,
        popover,
        matrix,
        syncFailed, // an online profile whose server has a fault, after a first pass went through
        signIn, // the sheet adding an account, checking the fingerprint of a server the system does not trust
        matrixFocus, // a task of "Do now" focused from the keyboard
        settings,
        restored, // a window kept at 1440×900 come back on a screen of 1024×700
        profiles,
        tray,
        widgets
    };

    struct Shot
    {
        State state;
        AppTheme theme;
        Lang lang;
        QSize size; // the main window's content; the other windows keep their own size
    };

    static const QList<State> &states();
    static QString name(State state);
    // "hearings_midnight_ar_1200x760.png"
    static QString fileName(const Shot &shot);
    // The window sizes the pictures are taken at: the default, the minimum and a small laptop's screen.
    static const QList<QSize> &sizes();
    // Nearly one colour all over (or no picture at all): nothing was drawn.
    static bool isBlank(const QImage &image);

    explicit Gallery(QString folder);
    ~Gallery();

    // Writes the shot into the folder; the file's path, or an empty string when it could not be made.
    QString take(const Shot &shot);
    // The main window the main states are shot from: after a shot, its section as shot, without sheets; after
    // the online states, with the online profile, and the sign-in sheet open.
    WindowRoot *window() const;

private:
    void setLook(AppTheme theme, Lang lang);
    WindowRoot *mainWindow(const QSize &size);
    void resetWindow(WindowRoot *window);
    QImage mainState(const Shot &shot);
    // The TLS test server of the online states, started at the first of them; none when it could not start.
    TestServer *server();
    // Shows the online profile in `window`, its first pass through and the next one failed; false if not.
    bool failSync(WindowRoot *window);
    // Opens the sheet adding an account and signs in to the test server, which the system does not trust.
    bool askTrust(WindowRoot *window);
    QImage trayPanel();
    QImage widgets();
    QImage restoredWindow();

    QString m_folder;
    std::unique_ptr<WorkspaceManager> m_manager;
    std::unique_ptr<VelmoraApp> m_app;
    std::unique_ptr<TestServer> m_server;
    bool m_serverTried = false;
};
