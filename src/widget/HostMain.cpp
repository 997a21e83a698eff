#include "HostInstance.h"
#include "QuitSignals.h"
#include "WidgetHost.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QIcon>
#include <QTextStream>

int main(int argc, char *argv[])
{
    WidgetHost::limitMemory();
    // Desktop windows need a placement the X server honours; pure Wayland puts them where it likes.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && !qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "xcb");
    QApplication app(argc, argv);
    app.setApplicationName(QStringLiteral("tavrin-host"));
    app.setQuitOnLastWindowClosed(false);
    app.setWindowIcon(QIcon::fromTheme(QStringLiteral("velmora"))); // found once installed

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Shows the Pellanor desktop widgets."));
    parser.addHelpOption();
    const QCommandLineOption plugin(QStringLiteral("plugin"), QStringLiteral("The widget plug-in to load."),
                                    QStringLiteral("path"), WidgetHost::defaultPluginPath());
    parser.addOption(plugin);
    parser.process(app);

    // One host per session: a second start brings the first one's widgets forward and ends.
    HostInstance instance;
    if (!instance.claim()) {
        HostInstance::raiseRunning();
        return 0;
    }

    WidgetHost host;
    QObject::connect(&instance, &HostInstance::raiseRequested, &host, &WidgetHost::raiseAll);
    QString error;
    if (!host.load(parser.value(plugin), &error)) {
        QTextStream(stderr) << "tavrin-host: " << error << '\n';
        return 1;
    }
    QObject::connect(&host, &WidgetHost::emptied, &app, &QCoreApplication::quit);
    // A logout or `kill` ends the host through its quit, as its menu's Quit does.
    const QuitSignals quitSignals;
    QObject::connect(&quitSignals, &QuitSignals::received, &app, &QCoreApplication::quit);
    host.restore();
    // Placed widgets come back at the next login.
    host.keepAutostart(QCoreApplication::applicationFilePath());
    return app.exec();
}
