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

    WidgetHost host;
    QString error;
    if (!host.load(parser.value(plugin), &error)) {
        QTextStream(stderr) << "tavrin-host: " << error << '\n';
        return 1;
    }
    QObject::connect(&host, &WidgetHost::emptied, &app, &QCoreApplication::quit);
    host.restore();
    // Placed widgets come back at the next login.
    host.keepAutostart(QCoreApplication::applicationFilePath());
    return app.exec();
}
