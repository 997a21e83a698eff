#pragma once

// The application object in a test, over a workspace manager of the test's own that reads the saved profiles
// as they are when it starts, in the test home of TestHome.h.

#include "TestHome.h"
#include "TestMain.h"

#include "AppTheme.h"
#include "FileWriter.h"
#include "L10n.h"
#include "SettingsWatch.h"
#include "VelmoraApp.h"
#include "WindowRoot.h"
#include "WorkspaceManager.h"

#include <QApplication>
#include <QTest>
#include <memory>

struct AppRun
{
    ~AppRun() { reset(); }

    // An empty home in English with the ivory theme, the shared settings watch caught up with it.
    static void freshHome()
    {
        TestHome::clear();
        Langs::setCurrent(Lang::en);
        AppThemes::setCurrent(AppTheme::ivory);
        SettingsWatch::shared().check();
    }

    VelmoraApp &start(bool tray = false)
    {
        manager = std::make_unique<WorkspaceManager>(nullptr);
        app = std::make_unique<VelmoraApp>(VelmoraApp::Options{manager.get(), tray});
        app->start();
        return *app;
    }

    // The application goes before the manager its windows use; deferred deletes run now. Writes under way
    // (the daily backup's) end before the next test clears the home.
    void reset()
    {
        FileWriter::flushAll();
        app.reset();
        manager.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // The window once its content is built, or null when it is not within five seconds.
    static WindowRoot *ready(WindowRoot *w)
    {
        return w && QTest::qWaitFor([w] { return w->hasContent(); }, TestMain::hangGuardMs) ? w : nullptr;
    }

    std::unique_ptr<WorkspaceManager> manager;
    std::unique_ptr<VelmoraApp> app;
};
