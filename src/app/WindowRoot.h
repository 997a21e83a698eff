#pragma once

#include "AppServices.h"
#include "WorkspaceWindow.h"

#include <QMainWindow>
#include <QPointer>

class CourtController;
class Workspace;

// One main window. Its value is the id of the profile it shows ("local" or a saved profile's id); it resolves
// that id to the manager's workspace and shows a WorkspaceWindow for it. A value that is not (or no longer) a
// saved profile shows the local database and becomes "local". The window paints its background at once and
// builds its content right after its first paint.
class WindowRoot : public QMainWindow
{
    Q_OBJECT
public:
    static constexpr QSize minimumContent{1200, 760};
    static constexpr QSize defaultContent{1440, 900};

    WindowRoot(const QString &profileId, AppServices services, QWidget *parent = nullptr);
    ~WindowRoot() override;

    // The window's value.
    QString pid() const { return m_pid; }
    // Shows another profile: a new workspace window with a new intake controller when the shown workspace
    // changes; nothing on screen changes for the profile already shown.
    void setPid(const QString &profileId);
    // The switch the window's views call: the value, then "lastProfile".
    void switchProfile(const QString &profileId);

    // Builds the content now if it is not there yet.
    void ensureContent();
    bool hasContent() const { return m_content != nullptr; }
    WorkspaceWindow *workspaceWindow() const { return m_content; }
    Workspace *workspace() const;
    CourtController *court() const;

    // The content again in the current language and theme (the intake controller stays).
    void rebuildAppearance();

Q_SIGNALS:
    // The first frame is on its way to the screen (or the window was not painted in time): what the window
    // can show without at first (its menu bar) comes now, right before the content is built.
    void framed();
    // A workspace window was built: the first content, or the content of another profile.
    void contentBuilt();
    // The first content's first paint is on its way to the screen (or the content was not painted in time):
    // what the window does without at first (its icon, the tray) comes now.
    void contentShown();

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    // A sheet with unsaved edits asks first; the window closes once they are saved or discarded.
    void closeEvent(QCloseEvent *event) override;

private:
    void build(const QString &identity);
    void checkListed();
    void retitle();
    void markContentShown();

    QString m_pid;
    AppServices m_services;
    QPointer<WorkspaceWindow> m_content;
    bool m_following = false;
    bool m_framed = false;
    bool m_contentShown = false;
};
