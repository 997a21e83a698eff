#include "SignalQuit.h"
#include "TestHome.h"
#include "TestMain.h"

#include "HostInstance.h"
#include "Settings.h"
#include "WidgetAutostart.h"
#include "WidgetHost.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QProcess>
#include <QTest>

#include <csignal>

using namespace Qt::Literals::StringLiterals;

// The host program itself, on a session bus of the test's own: a logout or `kill` ends it through its quit,
// and a second start brings the first one's widgets forward and ends instead of showing them twice.
class tst_HostProgram : public QObject
{
    Q_OBJECT

    static QByteArray placements()
    {
        QFile f(WidgetHost::defaultPlacementsFile());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    static qsizetype placed()
    {
        return Settings(WidgetHost::defaultPlacementsFile()).value(u"widgets"_s).toArray().size();
    }

    static bool hostOnTheBus()
    {
        return QDBusConnection::sessionBus().interface()->isServiceRegistered(HostInstance::serviceName);
    }

    // Starts the host and waits until it has placed its widgets and owns its name.
    static bool start(QProcess &host)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(u"TAVRIN_PLUGIN"_s, QStringLiteral(TAVRIN_PLUGIN_PATH));
        env.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
        host.setProcessEnvironment(env);
        host.setProcessChannelMode(QProcess::ForwardedChannels);
        host.start(QStringLiteral(TAVRIN_HOST), {});
        return host.waitForStarted(TestMain::hangGuardMs);
    }

private Q_SLOTS:
    void init()
    {
        TestHome::clear();
        QFile::remove(WidgetHost::defaultPlacementsFile());
        Settings::group().setValue(u"lastBackup"_s, u"2100-01-01T00:00:00Z"_s);
    }

    void signalQuitsInOrder_data() { SignalQuit::addRows(); }
    void signalQuitsInOrder()
    {
        QFETCH(int, signal);
        QProcess host;
        QVERIFY(start(host));
        QTRY_VERIFY(placed() == 2 && hostOnTheBus());
        QVERIFY(SignalQuit::endsInOrder(host, signal));
        QCOMPARE(placed(), 2); // the quit closed the windows; the widgets stay placed for the next start
        QTRY_VERIFY(!hostOnTheBus());
    }

    void secondStartBringsTheFirstForward()
    {
        QProcess first;
        QVERIFY(start(first));
        QTRY_VERIFY(placed() == 2 && hostOnTheBus());
        const QByteArray before = placements();

        QProcess second;
        QVERIFY(start(second));
        QVERIFY(second.waitForFinished(TestMain::hangGuardMs));
        QCOMPARE(second.exitStatus(), QProcess::NormalExit);
        QCOMPARE(second.exitCode(), 0);
        QCOMPARE(first.state(), QProcess::Running);
        QCOMPARE(placements(), before);
        QVERIFY(QFileInfo::exists(WidgetAutostart::defaultFile()));

        first.terminate();
        QVERIFY(first.waitForFinished(TestMain::hangGuardMs));
        QCOMPARE(first.exitStatus(), QProcess::NormalExit);
        QVERIFY(QFileInfo::exists(WidgetAutostart::defaultFile()));
    }
};

PELLANOR_TEST_MAIN(tst_HostProgram, .app = TestMain::App::core, .home = true, .sessionBus = true)
#include "tst_HostProgram.moc"
