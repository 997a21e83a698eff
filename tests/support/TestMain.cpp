#include "TestMain.h"

#include "IntervalTimer.h"
#include "PrivateSessionBus.h"
#include "TestHome.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <memory>

#include <unistd.h>

namespace TestMain {

int run(int argc, char **argv, const Setup &setup, MakeApp widgetsApp,
        const std::function<int(int, char **)> &test)
{
    if (setup.display)
        qputenv("QT_QPA_PLATFORM", qEnvironmentVariableIsEmpty("DISPLAY") ? "offscreen" : "xcb");
    else if ((setup.app == App::gui || setup.app == App::widgets) &&
             qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (setup.webEngine && ::geteuid() == 0)
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    if (setup.webEngineLinked)
        QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    // Static: the folders outlive the application and whatever the test leaves to its exit.
    static std::unique_ptr<TestHome> home;
    if (setup.home)
        home = std::make_unique<TestHome>();

    std::unique_ptr<QCoreApplication> app;
    switch (setup.app) {
    case App::none:
        break;
    case App::core:
        app = std::make_unique<QCoreApplication>(argc, argv);
        break;
    case App::gui:
        app = std::make_unique<QGuiApplication>(argc, argv);
        break;
    case App::widgets:
        if (!widgetsApp)
            qFatal("a test that links no widgets cannot have their application");
        app = widgetsApp(argc, argv);
        break;
    }
    if (app && setup.dpi96)
        app->setAttribute(Qt::AA_Use96Dpi, true);

    static std::unique_ptr<PrivateSessionBus> bus;
    if (setup.sessionBus) {
        bus = std::make_unique<PrivateSessionBus>();
        if (!bus->isValid())
            qWarning("no dbus-daemon: a session bus of the test's own could not be started");
    }
    if (home && !home->isValid()) {
        qWarning("the test home is not where the application looks for its files");
        return 1;
    }
    // Periodic work (a sync engine's pass every 30 s) comes only when a test fires it: a slow run never meets
    // a pass it did not ask for.
    IntervalTimer::setManual(true);
    if (setup.setUp)
        if (const std::optional<int> exit = setup.setUp(argc, argv))
            return *exit;
    return test(argc, argv);
}

} // namespace TestMain
