#pragma once

#include "AppServices.h"
#include "SettingsWindow.h"

#include <QList>
#include <QMessageBox>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QThread>
#include <memory>
#include <optional>

class AppDelegate;
class Appearance;
class ProfileActions;
class TaskStore;
class TrayIcon;
class WindowRoot;
class WorkspaceManager;

// The application: its main windows (each showing one profile), the tray icon, the settings window and the
// look they share. The default task store and the workspace manager are the process-wide ones, made on first
// use in that order, right after the first window has painted itself.
class VelmoraApp : public QObject
{
    Q_OBJECT
public:
    struct Options
    {
        // Another manager (tests, benchmarks); none means the shared one.
        WorkspaceManager *manager = nullptr;
        // Whether to put an icon into the desktop's tray when there is one.
        bool tray = true;
        // The profile operations over `manager` (tests); none means the shared ones.
        ProfileActions *actions = nullptr;
    };

    explicit VelmoraApp(Options options, QObject *parent = nullptr);
    VelmoraApp() : VelmoraApp(Options{}) {}
    ~VelmoraApp() override;

    // Applies the look, opens the first window on the default profile and schedules the window checks. The
    // window and tray icons come with the first window's content.
    void start();

    // Whether closing the last window ends the application: only while its icon is in no tray.
    bool quitsWithLastWindow() const;

    // A new main window on `profileId`, or on the default profile.
    WindowRoot *openMainWindow(std::optional<QString> profileId = std::nullopt);
    // The open main windows, oldest first.
    QList<WindowRoot *> windows() const;
    // "lastProfile", else "local".
    static QString defaultProfile();

    TaskStore &defaultStore();
    WorkspaceManager &manager();
    AppServices services();
    Appearance &appearance() const { return *m_appearance; }
    AppDelegate &delegate() const { return *m_delegate; }
    // The tray icon (with Options::tray), once the first window's content is built.
    TrayIcon *tray() const { return m_tray.get(); }
    SettingsWindow *settingsWindow() const { return m_settings; }
    SettingsWindow *showSettings();

    // What a later launch handed over: a window is brought to the front.
    void handleArguments(const QStringList &arguments);

    // Whether the application may end now: true when every change is saved (failed saves are tried once
    // more); otherwise asks whether to quit without saving and says false. Every way of quitting asks this.
    bool readyToQuit();
    // Ends the application when nobody can be asked (the session ends, a signal): what can be saved is
    // saved first, waiting for other programs that hold the files as long as each save's wait allows; a
    // sheet's edits that wait for the user's decision are kept as a draft for the next start. Then it quits
    // without the question, with status 1 when something could not be kept.
    void quitWithoutQuestion();
    // The open question of readyToQuit(), if any.
    QMessageBox *quitQuestion() const { return m_quitQuestion; }
    // Shown while a quit waits for writes that are still under way; null otherwise.
    QMessageBox *writesNotice() const { return m_writesNotice; }
    // How often a waiting quit looks whether the writes are over.
    static constexpr int writesPollMs = 200;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

Q_SIGNALS:
    void windowOpened(WindowRoot *window);
    // A later launch's arguments, its program name first.
    void argumentsReceived(const QStringList &arguments);

private:
    // Tells, through UnsavedChanges, when nothing can be written into the data folder; true when it can.
    bool checkDataFolder();
    // Quits now: what still could not be saved is kept beside its file for the next start, logged, and the
    // exit status says so.
    void leave();
    // The quit waits on the event loop for writes under way, then goes on; after a moment a notice says so.
    void waitForWrites();
    void followWrites();
    void showWritesNotice();
    void rebuildAll();
    void installMenu(WindowRoot *window);
    // The application's icon on the windows, and the tray icon: once, right after a window's first content.
    void showIcons();

    Options m_options;
    WorkspaceManager *m_manager = nullptr;
    std::unique_ptr<Appearance> m_appearance;
    std::unique_ptr<AppDelegate> m_delegate;
    std::unique_ptr<TrayIcon> m_tray;
    QList<WindowRoot *> m_windows; // each taken out as it goes
    QPointer<SettingsWindow> m_settings;
    QPointer<QMessageBox> m_quitQuestion;
    QPointer<QThread> m_fontList;
    bool m_quitAnyway = false;
    QPointer<QMessageBox> m_writesNotice;
    bool m_waitingForWrites = false;
    bool m_editsLost = false; // a sheet's edits that nothing could keep at a quit without a question
    bool m_iconsShown = false;
};
