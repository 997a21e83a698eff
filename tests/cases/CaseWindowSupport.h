#pragma once

// What the popover and case card tests share: one main window over the local workspace of a manager of the
// test's own, with a real intake controller whose panels and alert are answered by the test, and synthetic
// drags from a file manager (WidgetTestSupport.h).

#include "../intake/CourtTestSupport.h"
#include "CaseStore.h"
#include "TestHome.h"
#include "TestMain.h"
#include "WidgetTestSupport.h"

#include "AppSection.h"
#include "CaseListView.h"
#include "Clock.h"
#include "CourtController.h"
#include "HearingsPage.h"
#include "L10n.h"
#include "MainView.h"
#include "TaskStore.h"
#include "Workspace.h"
#include "WorkspaceManager.h"

#include <QApplication>
#include <QTest>
#include <QThreadPool>
#include <QTimeZone>
#include <memory>

struct CaseWindow
{
    explicit CaseWindow(WorkspaceManager &manager) : workspace(manager.workspace(Workspace::localID))
    {
        auto scripted = std::make_unique<ScriptedDialogs>();
        dialogs = scripted.get();
        court = std::make_unique<CourtController>(workspace.get(), std::move(scripted));
        WindowContext context;
        context.workspace = workspace.get();
        context.court = court.get();
        context.manager = &manager;
        view = std::make_unique<MainView>(context, TaskStore::shared());
        view->setSection(AppSection::hearings);
        view->resize(1280, 820);
        view->show();
    }

    bool exposed() { return QTest::qWaitForWindowExposed(view.get(), TestMain::hangGuardMs); }
    CaseStore &store() const { return workspace->store(); }
    HearingsPage *page() const { return qobject_cast<HearingsPage *>(view->page(AppSection::hearings)); }

    // Lets the list lay out its rows (it does so in batches).
    void settle() const
    {
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
        page()->list()->doItemsLayout();
    }

    std::shared_ptr<Workspace> workspace;
    ScriptedDialogs *dialogs = nullptr;
    std::unique_ptr<CourtController> court;
    std::unique_ptr<MainView> view;
};

// Each test's start: an empty home, English, and the clock at 15:00 on `today`.
inline void startCaseTest(const QTimeZone &zone, const QDate &today)
{
    TestHome::clear();
    Langs::setCurrent(Lang::en);
    Clock::setTimeZone(zone);
    Clock::setNow(QDateTime(today, QTime(15, 0), zone));
}

// A main window of `size` over the workspace and its intake controller, shown.
inline std::unique_ptr<MainView> showMainView(WorkspaceManager &manager, Workspace *workspace,
                                              CourtController *court, const QSize &size)
{
    WindowContext context;
    context.workspace = workspace;
    context.court = court;
    context.manager = &manager;
    auto view = std::make_unique<MainView>(context, TaskStore::shared());
    view->resize(size);
    view->show();
    return view;
}

// The end of an intake test: the window and the controller go before the workspace and its manager, once the
// stores' background writes are done.
inline void closeIntakeWindow(std::unique_ptr<MainView> &view, std::unique_ptr<CourtController> &court,
                              std::shared_ptr<Workspace> &workspace,
                              std::unique_ptr<WorkspaceManager> &manager)
{
    view.reset();
    court.reset();
    QThreadPool::globalInstance()->waitForDone();
    workspace.reset();
    manager.reset();
    clearToast();
}

// Each test's start with a window over a new manager. False when the window was not shown.
inline bool openCaseWindow(std::unique_ptr<WorkspaceManager> &manager, std::unique_ptr<CaseWindow> &window,
                           const QTimeZone &zone, const QDate &today)
{
    startCaseTest(zone, today);
    manager = std::make_unique<WorkspaceManager>(nullptr);
    window = std::make_unique<CaseWindow>(*manager);
    if (!window->exposed())
        return false;
    clearToast();
    return true;
}

// Each test's end: the window goes before the manager, once the stores' background writes are done.
inline void closeCaseWindow(std::unique_ptr<WorkspaceManager> &manager, std::unique_ptr<CaseWindow> &window)
{
    window.reset();
    QThreadPool::globalInstance()->waitForDone();
    manager.reset();
    clearToast();
}
