#pragma once

// One main window's content over the local workspace of a manager of the test's own, shown at a usual size.

#include "CourtController.h"
#include "MainView.h"
#include "Sidebar.h"
#include "TaskStore.h"
#include "WindowContext.h"
#include "Workspace.h"
#include "WorkspaceManager.h"

#include <memory>

struct MainViewWindow
{
    explicit MainViewWindow(WorkspaceManager &manager)
        : workspace(manager.workspace(Workspace::localID)), court(workspace.get())
    {
        WindowContext context;
        context.workspace = workspace.get();
        context.court = &court;
        context.manager = &manager;
        view = std::make_unique<MainView>(context, TaskStore::shared());
        view->resize(1200, 760);
        view->show();
    }
    Sidebar &sidebar() const { return *view->sidebarContent(); }

    std::shared_ptr<Workspace> workspace;
    CourtController court;
    std::unique_ptr<MainView> view;
};

// A main view on a local-database workspace of its own, with no manager, not shown yet.
struct LocalMainView
{
    Workspace workspace{std::nullopt};
    CourtController court{&workspace};
    MainView view{context(workspace, court), TaskStore::shared()};

private:
    static WindowContext context(Workspace &workspace, CourtController &court)
    {
        WindowContext c;
        c.workspace = &workspace;
        c.court = &court;
        return c;
    }
};
