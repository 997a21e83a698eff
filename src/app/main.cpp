// Velmora: the desktop application.
#include "Demo.h"
#include "SingleInstance.h"
#include "VelmoraApp.h"

#include <QApplication>
#include <QTimer>

#include <cstdio>
#include <unistd.h>

int main(int argc, char *argv[])
{
    // The web engine's sandbox cannot run for the superuser; the court-site browser would not start at all.
    if (::geteuid() == 0)
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    QApplication qapp(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Velmora"));
    QApplication::setDesktopFileName(QStringLiteral("velmora"));

    // One running application per user: a later launch hands its arguments over and ends.
    SingleInstance instance;
    const QStringList arguments = QApplication::arguments();
    if (instance.handOff(arguments))
        return 0;
    if (!instance.listen()) {
        // Another instance holds the lock: it may be starting still, so give it a moment to answer.
        if (instance.handOff(arguments, 10000))
            return 0;
        std::fprintf(stderr, "Velmora is running already but does not answer; not starting a second copy.\n");
        return 1;
    }

    VelmoraApp app;
    QObject::connect(&instance, &SingleInstance::argumentsReceived, &app, &VelmoraApp::handleArguments);
    // The launch flags: the hooks follow the windows from the first one on; the plan runs once the event loop
    // turns.
    Demo::follow(app);
    app.start();
    QTimer::singleShot(0, &app, [&app, arguments] { Demo::run(app, LaunchFlags(arguments)); });
    return QApplication::exec();
}
