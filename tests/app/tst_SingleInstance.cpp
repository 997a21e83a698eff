#include "QuitSignals.h"
#include "TestHome.h"
#include "TestMain.h"

#include "Settings.h"
#include "SingleInstance.h"
#include "WindowGeometry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalSocket>
#include <QProcess>
#include <QSignalSpy>

#include <csignal>

using namespace Qt::Literals::StringLiterals;

// One running application per user and storage folder: the guard's socket, and the real program handing its
// arguments to a running instance instead of starting a second one.
class tst_SingleInstance : public QObject
{
    Q_OBJECT

    static QStringList childArguments() { return {u"--lang"_s, u"hy"_s, u"Դատական նիստեր"_s, u"Судебные"_s}; }

private Q_SLOTS:
    void init() { TestHome::clear(); }

    void nameIsPerUserAndFolder()
    {
        const QString name = SingleInstance::defaultName();
        QVERIFY(name.startsWith(qEnvironmentVariable("XDG_RUNTIME_DIR")));
        QVERIFY(name.contains(u"velmora-"_s));
        QCOMPARE(SingleInstance::defaultName(), name);
        QVERIFY(name.size() < 100); // within a socket address
    }

    void nobodyToHandOffTo()
    {
        SingleInstance instance;
        QVERIFY(!instance.handOff({u"Velmora"_s}, 500));
        QVERIFY(instance.listen());
        QVERIFY(instance.isListening());
        // Only this user may connect.
        const QFile::Permissions p = QFileInfo(instance.name()).permissions();
        QVERIFY(!(p & (QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther)));
    }

    void secondGuardFindsTheFirst()
    {
        SingleInstance first;
        QVERIFY(first.listen());
        SingleInstance second;
        QVERIFY(!second.listen());
    }

    void leftoverSocketFileIsTakenOver()
    {
        SingleInstance instance;
        // What a crashed instance leaves: a file at the socket's place that nobody serves.
        QDir().mkpath(QFileInfo(instance.name()).absolutePath());
        {
            QFile stale(instance.name());
            QVERIFY(stale.open(QIODevice::WriteOnly));
        }
        QVERIFY(instance.listen());
        QLocalSocket probe;
        probe.connectToServer(instance.name());
        QVERIFY(probe.waitForConnected(TestMain::hangGuardMs));
    }

    void wireForm_data()
    {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<bool>("valid");
        QTest::newRow("list") << QByteArray(R"(["Velmora","--demo"])") << true;
        QTest::newRow("empty list") << QByteArray("[]") << true;
        QTest::newRow("not json") << QByteArray("open sesame") << false;
        QTest::newRow("object") << QByteArray(R"({"args":[]})") << false;
        QTest::newRow("number in list") << QByteArray(R"(["a",1])") << false;
    }
    void wireForm()
    {
        QFETCH(QByteArray, line);
        QFETCH(bool, valid);
        QCOMPARE(SingleInstance::decode(line).has_value(), valid);
        const QStringList args{u"Velmora"_s, u"Ա\nБ"_s, u"\"quoted\""_s};
        QCOMPARE(SingleInstance::decode(SingleInstance::encode(args)), std::optional<QStringList>(args));
    }

    void badMessagesAreDropped_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("garbage line") << QByteArray("rm -rf /\n");
        QTest::newRow("oversized") << QByteArray(SingleInstance::maxMessageBytes + 10, '[');
    }
    void badMessagesAreDropped()
    {
        QFETCH(QByteArray, bytes);
        SingleInstance instance;
        QVERIFY(instance.listen());
        QSignalSpy received(&instance, &SingleInstance::argumentsReceived);
        QLocalSocket client;
        client.connectToServer(instance.name());
        QVERIFY(client.waitForConnected(TestMain::hangGuardMs));
        client.write(bytes);
        QTRY_COMPARE(client.state(), QLocalSocket::UnconnectedState);
        QCOMPARE(received.count(), 0);
        // The guard still serves the next launch.
        QLocalSocket next;
        next.connectToServer(instance.name());
        QVERIFY(next.waitForConnected(TestMain::hangGuardMs));
        next.write(SingleInstance::encode({u"Velmora"_s}));
        QTRY_COMPARE(received.count(), 1);
    }

    void laterLaunchOfTheProgramHandsOver()
    {
        // This process plays the running instance; the real program is launched a second time.
        SingleInstance running;
        QVERIFY(running.listen());
        QSignalSpy received(&running, &SingleInstance::argumentsReceived);
        QProcess later;
        later.start(QStringLiteral(VELMORA_PROGRAM), childArguments());
        QVERIFY(later.waitForStarted(TestMain::hangGuardMs));
        QTRY_COMPARE_WITH_TIMEOUT(received.count(), 1, TestMain::hangGuardMs);
        const QStringList args = received.first().first().toStringList();
        QCOMPARE(args.mid(1), childArguments());
        // It may have ended already while the event loop ran.
        QVERIFY(later.state() == QProcess::NotRunning || later.waitForFinished(TestMain::hangGuardMs));
        QCOMPARE(later.exitStatus(), QProcess::NormalExit);
        QCOMPARE(later.exitCode(), 0);
    }

    void twoProgramsOneInstance()
    {
        QProcess first;
        first.start(QStringLiteral(VELMORA_PROGRAM), {});
        QVERIFY(first.waitForStarted(TestMain::hangGuardMs));
        const QString name = SingleInstance::defaultName();
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(name), TestMain::hangGuardMs);
        QProcess second;
        second.start(QStringLiteral(VELMORA_PROGRAM), childArguments());
        QVERIFY(second.waitForFinished(TestMain::hangGuardMs) || second.state() == QProcess::NotRunning);
        QCOMPARE(second.exitCode(), 0);
        QCOMPARE(first.state(), QProcess::Running);
        first.kill(); // no clean exit: the lock and the socket stay behind
        QVERIFY(first.waitForFinished(TestMain::hangGuardMs));

        // The next launch takes over what the dead one left and serves later launches itself.
        QProcess third;
        third.start(QStringLiteral(VELMORA_PROGRAM), {});
        QVERIFY(third.waitForStarted(TestMain::hangGuardMs));
        SingleInstance client;
        QVERIFY(client.handOff({u"Velmora"_s}, TestMain::hangGuardMs));
        QCOMPARE(third.state(), QProcess::Running);
        third.terminate();
        QVERIFY(third.waitForFinished(TestMain::hangGuardMs) || third.state() == QProcess::NotRunning);
    }

    // A logout or `kill` ends the program through its quit: a normal exit that keeps the window's place.
    void signalQuitsInOrder_data() { QuitSignals::addRows(); }
    void signalQuitsInOrder()
    {
        QFETCH(int, signal);
        QProcess app;
        app.start(QStringLiteral(VELMORA_PROGRAM), {});
        QVERIFY(app.waitForStarted(TestMain::hangGuardMs));
        // The first run's task list is written once the window has painted: the program is up.
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(TestHome::path(u"tasks.json"_s)), TestMain::hangGuardMs);
        QVERIFY(QuitSignals::endsInOrder(app, signal));
        Settings::app().reload();
        QVERIFY(Settings::app().contains(WindowGeometry::settingsKey(u"main1"_s)));
    }

    void simultaneousLaunches()
    {
        QProcess a, b;
        a.start(QStringLiteral(VELMORA_PROGRAM), {});
        b.start(QStringLiteral(VELMORA_PROGRAM), childArguments());
        QVERIFY(a.waitForStarted(TestMain::hangGuardMs) && b.waitForStarted(TestMain::hangGuardMs));
        // Exactly one of them stays; the other hands over and ends well.
        QTRY_VERIFY_WITH_TIMEOUT(a.state() == QProcess::NotRunning || b.state() == QProcess::NotRunning,
                                 TestMain::hangGuardMs);
        QProcess &ended = a.state() == QProcess::NotRunning ? a : b;
        QProcess &running = &ended == &a ? b : a;
        QCOMPARE(ended.exitStatus(), QProcess::NormalExit);
        QCOMPARE(ended.exitCode(), 0);
        // The one that stays serves the next launch, which hands over to it and ends well.
        QProcess next;
        next.start(QStringLiteral(VELMORA_PROGRAM), childArguments());
        QVERIFY(next.waitForFinished(TestMain::hangGuardMs));
        QCOMPARE(next.exitCode(), 0);
        QCOMPARE(running.state(), QProcess::Running);
        running.terminate();
        QVERIFY(running.waitForFinished(TestMain::hangGuardMs) || running.state() == QProcess::NotRunning);
    }
};

PELLANOR_TEST_MAIN(tst_SingleInstance, .app = TestMain::App::widgets, .home = true, .dpi96 = true)
#include "tst_SingleInstance.moc"
