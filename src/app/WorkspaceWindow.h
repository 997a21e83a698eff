#pragma once

#include "MainView.h"
#include "WindowContext.h"

#include <QPointer>
#include <QWidget>
#include <memory>

class CourtController;
class QVBoxLayout;
class TaskStore;
class Workspace;
class WorkspaceManager;

// The content of a main window for one workspace: it owns the window's own intake controller and shows the
// main view for the workspace's stores. Made anew for every profile the window shows, so a switch drops the
// old controller with its waiting reviews. A change of language or theme builds only the main view again; the
// controller, its waiting reviews and its open sheet stay.
class WorkspaceWindow : public QWidget
{
    Q_OBJECT
public:
    WorkspaceWindow(std::shared_ptr<Workspace> workspace, WorkspaceManager &manager,
                    WindowContext::SwitchProfile switchProfile, TaskStore &backups,
                    QWidget *parent = nullptr);
    ~WorkspaceWindow() override;

    Workspace *workspace() const { return m_workspace.get(); }
    CourtController *court() const { return m_court.get(); }
    MainView *mainView() const { return m_view; }

    // "Pellanor — " and the profile's e-mail, or the local database's name.
    QString title() const;
    // The main view again, in the current language and theme.
    void rebuildView();

Q_SIGNALS:
    void viewRebuilt();

private:
    std::shared_ptr<Workspace> m_workspace;
    WorkspaceManager &m_manager;
    WindowContext::SwitchProfile m_switch;
    TaskStore &m_backups;
    std::unique_ptr<CourtController> m_court;
    QVBoxLayout *m_column;
    QPointer<MainView> m_view;
};
