#pragma once

// Main views for widget tests against real stores in the test home of TestHome.h.

#include "TestHome.h"

#include "Clock.h"
#include "CourtController.h"
#include "L10n.h"
#include "MainView.h"
#include "SettingsWatch.h"
#include "Sidebar.h"
#include "TaskStore.h"
#include "Toasts.h"
#include "WindowContext.h"
#include "Workspace.h"
#include "WorkspaceManager.h"

#include <QDateTime>
#include <QTimeZone>

#include <memory>

// One main window's content over the local workspace of a manager of the test's own, shown at a usual size.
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

// What each main-window test starts from: an empty test home in English at `now`, seen in `zone`, the shared
// settings watch caught up with it and a workspace manager of the test's own. After the test the manager
// goes and the application-wide toast is cleared.
struct MainViewGround
{
    void enter(const QTimeZone &zone, const QDateTime &now)
    {
        TestHome::clear();
        Clock::setTimeZone(zone);
        Clock::setNow(now);
        Langs::setCurrent(Lang::en);
        SettingsWatch::shared().check();
        manager = std::make_unique<WorkspaceManager>(nullptr);
    }

    void leave()
    {
        manager.reset();
        Toasts::shared().expire(Toasts::shared().message());
    }

    std::unique_ptr<WorkspaceManager> manager;
};
