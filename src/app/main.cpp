// Velmora: the desktop application.
#include "CommandLine.h"
#include "Demo.h"
#include "FileWriter.h"
#include "L10n.h"
#include "QuitSignals.h"
#include "SingleInstance.h"
#include "VelmoraApp.h"

#include <QApplication>

#include <cstdio>
#include <thread>
#include <unistd.h>

int main(int argc, char *argv[])
{
    QCoreApplication::setApplicationName(QStringLiteral("Velmora"));
    QCoreApplication::setApplicationVersion(QStringLiteral(PELLANOR_VERSION));
    // Help and version are answered before anything else: without a display, and while another instance
    // runs.
    {
        QStringList raw;
        for (int i = 0; i < argc; ++i)
            raw.append(QString::fromLocal8Bit(argv[i]));
        const CommandLine early(raw);
        if (early.request() != CommandLine::Request::run) {
            const QCoreApplication core(argc, argv);
            std::fputs(early.text().toLocal8Bit().constData(), stdout);
            return 0;
        }
    }

    // The interface texts are read while the toolkit starts; the first window title waits for them otherwise.
    const std::jthread texts(L10n::preload);

    // The web engine's sandbox cannot run for the superuser; the court-site browser would not start at all.
    if (::geteuid() == 0)
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    // No Qt::AA_ShareOpenGLContexts here: it would load the OpenGL driver before the first window. The
    // browser makes the shared context itself before its plug-in loads the web engine (WebActEngine).
    QApplication qapp(argc, argv);
    QApplication::setDesktopFileName(QStringLiteral("velmora"));

    // The toolkit has taken its own options out by now.
    const QStringList arguments = QApplication::arguments();
    const CommandLine commandLine(arguments);
    std::fputs(commandLine.unknownReport().toLocal8Bit().constData(), stderr);

    // One running application per user: a later launch hands its arguments over and ends.
    SingleInstance instance;
    const auto handedOff = [&](int waitMs) {
        if (!instance.handOff(arguments, waitMs))
            return false;
        std::fputs(CommandLine::ignoredReport(commandLine.flags()).toLocal8Bit().constData(), stderr);
        return true;
    };
    if (handedOff(0))
        return 0;
    if (!instance.listen()) {
        // Another instance holds the lock: it may be starting still, so give it a moment to answer.
        if (handedOff(10000))
            return 0;
        std::fprintf(stderr, "Velmora is running already but does not answer; not starting a second copy.\n");
        return 1;
    }

    VelmoraApp app;
    QObject::connect(&instance, &SingleInstance::argumentsReceived, &app, &VelmoraApp::handleArguments);
    // A logout or `kill` ends the application as its Quit command does, without the question.
    const QuitSignals quitSignals;
    QObject::connect(&quitSignals, &QuitSignals::received, &app, &VelmoraApp::quitWithoutQuestion);
    // The launch flags: the hooks follow the windows from the first one on; the plan runs once the event loop
    // turns.
    Demo::follow(app);
    app.start();
    QMetaObject::invokeMethod(
        &app, [&app, arguments] { Demo::run(app, LaunchFlags(arguments)); }, Qt::QueuedConnection);
    const int code = QApplication::exec();
    // Whatever is still being written lands before the process ends.
    FileWriter::flushAll();
    return code;
}
