#include "SignalQuit.h"
#include "TestHome.h"
#include "TestMain.h"

#include "AppPaths.h"
#include "CaseStore.h"
#include "Deadline.h"
#include "FileStore.h"
#include "RecordCoder.h"
#include "Settings.h"
#include "SingleInstance.h"
#include "WindowGeometry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalSocket>
#include <QProcess>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <atomic>
#include <csignal>
#include <thread>

#include <unistd.h>

using namespace Qt::Literals::StringLiterals;

// One running application per user and storage folder: the guard's socket, and the real program handing its
// arguments to a running instance instead of starting a second one.
class tst_SingleInstance : public QObject
{
    Q_OBJECT

    static QStringList childArguments() { return {u"--lang"_s, u"hy"_s, u"Դատական նիստեր"_s, u"Судебные"_s}; }
    // A launch's socket connected to the guard, as a later start's hand-over connects.
    static bool connectTo(const SingleInstance &instance, QLocalSocket &socket)
    {
        socket.setSocketOptions(QLocalSocket::AbstractNamespaceOption);
        socket.connectToServer(instance.name());
        return socket.waitForConnected(TestMain::hangGuardMs);
    }

private Q_SLOTS:
    void init() { TestHome::clear(); }

    // The name is the user's and the data folder's real place: the same by any way to the folder, another for
    // another folder, and nothing of it on disk.
    void nameIsPerUserAndFolder()
    {
        const QString name = SingleInstance::defaultName();
        QVERIFY(name.startsWith(u"velmora-"_s + QString::number(getuid()) + u'-'));
        QCOMPARE(SingleInstance::defaultName(), name);
        QTemporaryDir elsewhere;
        QVERIFY(QFile::link(AppPaths::container(), elsewhere.filePath(u"link"_s)));
        QCOMPARE(SingleInstance::nameFor(elsewhere.filePath(u"link"_s)), name);
        QCOMPARE(SingleInstance::nameFor(AppPaths::container() + u"/Acts/.."_s), name);
        QVERIFY(SingleInstance::nameFor(elsewhere.path()) != name);
        QVERIFY(name.size() < 100); // within a socket address
    }

    // With nobody listening, a hand-over tries again until its limit passes, then gives up (the launch then
    // takes the guard itself); without a limit it tries once.
    void nobodyToHandOffTo()
    {
        SingleInstance instance;
        QVERIFY(!instance.handOff({u"Velmora"_s}));
        Deadline::setManual(true);
        const auto automatic = qScopeGuard([] { Deadline::setManual(false); });
        std::atomic<int> handedOff{-1};
        std::thread launch([&] { handedOff = instance.handOff({u"Velmora"_s}, 500) ? 1 : 0; });
        QTRY_COMPARE_WITH_TIMEOUT(Deadline::pending(), 1, TestMain::hangGuardMs);
        QCOMPARE(handedOff.load(), -1); // still trying
        QCOMPARE(Deadline::passAll(), 1);
        launch.join();
        QCOMPARE(handedOff.load(), 0);
        QCOMPARE(Deadline::pending(), 0);
        QVERIFY(instance.listen());
        QVERIFY(instance.isListening());
    }

    void secondGuardFindsTheFirst()
    {
        SingleInstance first;
        QVERIFY(first.listen());
        SingleInstance second;
        QVERIFY(!second.listen());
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
        // Dropped for what it says, not for saying nothing in time.
        Deadline::setManual(true);
        const auto automatic = qScopeGuard([] { Deadline::setManual(false); });
        SingleInstance instance;
        QVERIFY(instance.listen());
        QSignalSpy received(&instance, &SingleInstance::argumentsReceived);
        QLocalSocket client;
        QVERIFY(connectTo(instance, client));
        client.write(bytes);
        QTRY_COMPARE(client.state(), QLocalSocket::UnconnectedState);
        QCOMPARE(received.count(), 0);
        // The guard still serves the next launch.
        QLocalSocket next;
        QVERIFY(connectTo(instance, next));
        next.write(SingleInstance::encode({u"Velmora"_s}));
        QTRY_COMPARE(received.count(), 1);
    }

    // A launch that connects and says nothing is let go once its time is up; the guard serves the next.
    void quietLaunchIsLetGo()
    {
        Deadline::setManual(true);
        const auto automatic = qScopeGuard([] { Deadline::setManual(false); });
        SingleInstance instance;
        QVERIFY(instance.listen());
        QSignalSpy received(&instance, &SingleInstance::argumentsReceived);
        QLocalSocket quiet;
        QVERIFY(connectTo(instance, quiet));
        QTRY_COMPARE(Deadline::pending(), 1); // taken in, its time running
        QCOMPARE(quiet.state(), QLocalSocket::ConnectedState);
        QCOMPARE(Deadline::passAll(), 1);
        QTRY_COMPARE(quiet.state(), QLocalSocket::UnconnectedState);
        QCOMPARE(received.count(), 0);

        QLocalSocket next;
        QVERIFY(connectTo(instance, next));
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
        SingleInstance probe;
        QTRY_VERIFY_WITH_TIMEOUT(probe.handOff({u"Velmora"_s}), TestMain::hangGuardMs); // it serves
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

    // A later launch on the same data folder finds the running one whatever way it takes to the folder and
    // whatever its runtime folder, and hands over.
    void laterLaunchFindsTheFirstByAnyWay_data()
    {
        QTest::addColumn<QString>("way");
        QTest::newRow("data folder through a symbolic link") << u"link"_s;
        QTest::newRow("runtime folder elsewhere") << u"runtime"_s;
        QTest::newRow("runtime folder unset") << u"noRuntime"_s;
    }
    void laterLaunchFindsTheFirstByAnyWay()
    {
        QFETCH(QString, way);
        QProcess first;
        first.start(QStringLiteral(VELMORA_PROGRAM), {});
        QVERIFY(first.waitForStarted(TestMain::hangGuardMs));
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(TestHome::path(u"tasks.json"_s)), TestMain::hangGuardMs);

        QTemporaryDir elsewhere;
        QVERIFY(elsewhere.isValid());
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        if (way == u"link"_s) {
            // The data home reached through a link of its own.
            const QString dataHome = QFileInfo(AppPaths::container()).absolutePath();
            QVERIFY(QFile::link(dataHome, elsewhere.filePath(u"data"_s)));
            env.insert(u"XDG_DATA_HOME"_s, elsewhere.filePath(u"data"_s));
        } else if (way == u"runtime"_s) {
            QVERIFY(QFile::setPermissions(elsewhere.path(),
                                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
            env.insert(u"XDG_RUNTIME_DIR"_s, elsewhere.path());
        } else {
            env.remove(u"XDG_RUNTIME_DIR"_s);
        }
        QProcess later;
        later.setProcessEnvironment(env);
        later.start(QStringLiteral(VELMORA_PROGRAM), childArguments());
        QVERIFY(later.waitForFinished(TestMain::hangGuardMs));
        QCOMPARE(later.exitStatus(), QProcess::NormalExit);
        QCOMPARE(later.exitCode(), 0);
        QCOMPARE(first.state(), QProcess::Running);
        QVERIFY(SignalQuit::endsInOrder(first, SIGTERM));
    }

    // A runtime folder that is full or read-only does not stop the start, and the guard still works.
    void startsWithUnusableRuntimeFolder_data()
    {
        QTest::addColumn<QString>("options");
        QTest::newRow("full") << u"size=64k,mode=0700"_s;
        QTest::newRow("read-only") << u"ro,mode=0700"_s;
    }
    void startsWithUnusableRuntimeFolder()
    {
        QFETCH(QString, options);
        QTemporaryDir runtime;
        QVERIFY(runtime.isValid());
        if (QProcess::execute(u"mount"_s,
                              {u"-t"_s, u"tmpfs"_s, u"-o"_s, options, u"tmpfs"_s, runtime.path()}) != 0)
            QSKIP("no tmpfs can be mounted here");
        const auto unmount = qScopeGuard([&] { QProcess::execute(u"umount"_s, {u"-l"_s, runtime.path()}); });
        if (!options.startsWith(u"ro"_s)) {
            QFile filler(runtime.filePath(u"filler"_s));
            QVERIFY(filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
            const QByteArray block(4096, 'x');
            while (filler.write(block) > 0) {
            }
            QCOMPARE(filler.error(), QFileDevice::ResourceError);
        }
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(u"XDG_RUNTIME_DIR"_s, runtime.path());
        QProcess app;
        app.setProcessEnvironment(env);
        app.start(QStringLiteral(VELMORA_PROGRAM), {});
        QVERIFY(app.waitForStarted(TestMain::hangGuardMs));
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(TestHome::path(u"tasks.json"_s)) ||
                                     app.state() == QProcess::NotRunning,
                                 TestMain::hangGuardMs);
        QCOMPARE(app.state(), QProcess::Running);
        QProcess later;
        later.setProcessEnvironment(env);
        later.start(QStringLiteral(VELMORA_PROGRAM), childArguments());
        QVERIFY(later.waitForFinished(TestMain::hangGuardMs));
        QCOMPARE(later.exitCode(), 0);
        QCOMPARE(app.state(), QProcess::Running);
        QVERIFY(SignalQuit::endsInOrder(app, SIGTERM));
    }

    // A save that another process's hold keeps from the file is not dropped at a signal's quit: the quit
    // waits for the holder; if it lets go the save lands, otherwise the unsaved list is kept beside the file
    // for the next start, the log says so, and the exit status tells that data was not saved.
    void quitKeepsWhatAHeldFileStopped_data()
    {
        QTest::addColumn<bool>("letGo");
        QTest::newRow("held through the quit") << false;
        QTest::newRow("let go during the quit") << true;
    }
    void quitKeepsWhatAHeldFileStopped()
    {
        QFETCH(bool, letGo);
        const QString cases = AppPaths::container() + u"/cases.json"_s;
        QProcess holder;
        holder.start(QStringLiteral(LOCK_HOLDER), {cases});
        QVERIFY(holder.waitForReadyRead(TestMain::hangGuardMs));
        QCOMPARE(holder.readAllStandardOutput(), QByteArray("held\n"));

        // The demonstration puts its sample cases in, then sets the clock: once the clock is set, the cases'
        // save was tried.
        QProcess app;
        app.start(QStringLiteral(VELMORA_PROGRAM), {u"--demo"_s, u"--clock"_s, u"flip"_s});
        QVERIFY(app.waitForStarted(TestMain::hangGuardMs));
        QTRY_VERIFY_WITH_TIMEOUT(Settings::group().value(u"clock"_s).toString() == u"flip"_s,
                                 TestMain::hangGuardMs);
        QVERIFY(::kill(pid_t(app.processId()), SIGTERM) == 0);
        if (letGo) {
            holder.write("go\n");
            QVERIFY(holder.waitForFinished(TestMain::hangGuardMs));
        }
        QVERIFY(app.waitForFinished(TestMain::hangGuardMs));
        QCOMPARE(app.exitStatus(), QProcess::NormalExit);
        const QStringList copies = FileStore::unsavedCopies(AppPaths::container());
        if (letGo) {
            QCOMPARE(app.exitCode(), 0);
            QVERIFY(copies.isEmpty());
            QVERIFY(!CaseStore::loadFile(u"cases.json"_s).isEmpty());
        } else {
            QCOMPARE(app.exitCode(), 1);
            QVERIFY(!QFileInfo::exists(cases));
            QCOMPARE(copies.size(), 1);
            QFile copy(copies.first());
            QVERIFY(copy.open(QIODevice::ReadOnly));
            const std::optional<QList<CourtCase>> kept = RecordCoder::decodeCases(copy.readAll());
            QVERIFY(kept && !kept->isEmpty());
            QVERIFY(app.readAllStandardError().contains("cases.json could not be saved"));
            holder.write("go\n");
            QVERIFY(holder.waitForFinished(TestMain::hangGuardMs));
        }
    }

    // A logout or `kill` ends the program through its quit: a normal exit that keeps the window's place.
    void signalQuitsInOrder_data() { SignalQuit::addRows(); }
    void signalQuitsInOrder()
    {
        QFETCH(int, signal);
        QProcess app;
        app.start(QStringLiteral(VELMORA_PROGRAM), {});
        QVERIFY(app.waitForStarted(TestMain::hangGuardMs));
        // The first run's task list is written once the window has painted: the program is up.
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(TestHome::path(u"tasks.json"_s)), TestMain::hangGuardMs);
        QVERIFY(SignalQuit::endsInOrder(app, signal));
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
