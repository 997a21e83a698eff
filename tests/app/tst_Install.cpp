/*
 * Installs the build once into a temporary prefix and then tests only what landed there. The first
 * slot runs cmake's install step; the later ones read the installed files as bytes, hand them to
 * external validators or start them as separate processes. Two temporary folders carry the whole
 * class, one as the prefix and one as the working directory of the child processes. If the install
 * step fails, Qt Test runs none of the other slots, since they would have nothing to look at.
 */
#include "TestHome.h"
#include "TestMain.h"

#include "SingleInstance.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

using namespace Qt::Literals::StringLiterals;

// The application as a user installs it: the build installed into a fresh prefix, the launcher and the store
// description checked by the desktop's own validators, and the installed programs started from another
// folder.
class tst_Install : public QObject
{
    Q_OBJECT

    QTemporaryDir m_prefix;
    // Kept apart from the prefix and the build, so a program that looks for its parts relative to
    // the current folder fails here.
    QTemporaryDir m_elsewhere;

    QString installed(const QString &path) const { return m_prefix.path() + u'/' + path; }

    // Runs `program` in another folder than the build's; its exit code and what it wrote.
    struct Run
    {
        // Means no normal exit: the program did not start, ran past the time limit or crashed. A
        // comparison with 0 fails in all three cases.
        int code = -1;
        QString out, err;
    };
    Run run(const QString &program, const QStringList &arguments)
    {
        QProcess p;
        p.setWorkingDirectory(m_elsewhere.path());
        p.start(program, arguments);
        // waitForFinished returns false both for a failed start and for a timeout. The default Run
        // then goes back with empty output, and the QProcess destructor kills a program that is
        // still running.
        if (!p.waitForFinished(TestMain::hangGuardMs))
            return {};
        // An exit code has no meaning after a crash, so a crash is reported as -1.
        return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
                QString::fromUtf8(p.readAllStandardOutput()), QString::fromUtf8(p.readAllStandardError())};
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_prefix.isValid() && m_elsewhere.isValid());
        // Both macros must expand to string literals. The --strip option is what
        // programsAreStripped later relies on.
        const Run r = run(QStringLiteral(CMAKE_PROGRAM), {u"--install"_s, QStringLiteral(BUILD_DIR),
                                                          u"--prefix"_s, m_prefix.path(), u"--strip"_s});
        QVERIFY2(r.code == 0, qPrintable(r.err));
    }

    void filesInTheirPlaces_data()
    {
        QTest::addColumn<QString>("path");
        for (const char *p :
             {"bin/Velmora", "bin/tavrin-host", "lib/pellanor/libTavrin.so",
              "lib/pellanor/libVelmoraBrowser.so", "lib/pellanor/libVelmoraDocuments.so",
              "share/applications/velmora.desktop", "share/metainfo/org.pellanor.Velmora.metainfo.xml",
              "share/icons/hicolor/scalable/apps/velmora.svg", "share/icons/hicolor/16x16/apps/velmora.png",
              "share/icons/hicolor/48x48/apps/velmora.png", "share/icons/hicolor/256x256/apps/velmora.png",
              "share/icons/hicolor/512x512/apps/velmora.png"})
            QTest::newRow(p) << QString::fromLatin1(p);
    }
    void filesInTheirPlaces()
    {
        QFETCH(QString, path);
        QVERIFY(QFileInfo(installed(path)).isFile());
    }

    // The README's command installs the programs without their debug information.
    void programsAreStripped_data()
    {
        QTest::addColumn<QString>("path");
        for (const char *p : {"bin/Velmora", "bin/tavrin-host", "lib/pellanor/libTavrin.so",
                              "lib/pellanor/libVelmoraBrowser.so", "lib/pellanor/libVelmoraDocuments.so"})
            QTest::newRow(p) << QString::fromLatin1(p);
    }
    void programsAreStripped()
    {
        QFETCH(QString, path);
        QFile f(installed(path));
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        // Without this check the two searches below would pass on an empty or wrong file. The
        // literal is split because a hex escape takes every hex digit that follows, so the E of
        // ELF would become part of it.
        QVERIFY(bytes.startsWith("\x7f"
                                 "ELF"));
        // Section names stand as plain text inside an ELF file, so a byte search finds them. The
        // symbol table is looked for separately because a file can lose its debug sections and
        // still keep it.
        QVERIFY2(!bytes.contains(".debug_info"), qPrintable(path));
        QVERIFY2(!bytes.contains(".symtab"), qPrintable(path));
    }

    // The program starts without the web engine and without the PDF and recognition engines; their plug-ins
    // bring them when a court page or an act needs them.
    void enginesOnlyInTheirPlugins_data()
    {
        QTest::addColumn<QByteArray>("library");
        QTest::addColumn<QString>("plugin");
        QTest::newRow("web engine") << QByteArray("libQt6WebEngine")
                                    << u"lib/pellanor/libVelmoraBrowser.so"_s;
        QTest::newRow("pdf") << QByteArray("libpoppler") << u"lib/pellanor/libVelmoraDocuments.so"_s;
        QTest::newRow("recognition") << QByteArray("libtesseract")
                                     << u"lib/pellanor/libVelmoraDocuments.so"_s;
        QTest::newRow("images") << QByteArray("liblept") << u"lib/pellanor/libVelmoraDocuments.so"_s;
    }
    void enginesOnlyInTheirPlugins()
    {
        QFETCH(QByteArray, library);
        QFETCH(QString, plugin);
        // A linked library is named as text in the ELF file's dynamic section strings, so the
        // dependency shows without loading anything. The start of the name is enough, whatever
        // version follows it.
        const auto needs = [&](const QString &path) {
            QFile f(installed(path));
            return f.open(QIODevice::ReadOnly) && f.readAll().contains(library);
        };
        QVERIFY(!needs(u"bin/Velmora"_s));
        // Proves that the searched name really occurs where the library is used; with a misspelt
        // name the check above would pass for nothing.
        QVERIFY(needs(plugin));
    }

    void validatorsAccept_data()
    {
        QTest::addColumn<QString>("program");
        QTest::addColumn<QStringList>("arguments");
        // In each row the last argument is the file, relative to the prefix; validatorsAccept
        // replaces it with the installed path, so a new row must keep it last.
        QTest::newRow("launcher") << u"desktop-file-validate"_s
                                  << QStringList{u"share/applications/velmora.desktop"_s};
        // The --no-net option keeps the result independent of a network connection.
        QTest::newRow("store description")
            << u"appstreamcli"_s
            << QStringList{u"validate"_s, u"--no-net"_s,
                           u"share/metainfo/org.pellanor.Velmora.metainfo.xml"_s};
    }
    void validatorsAccept()
    {
        QFETCH(QString, program);
        QFETCH(QStringList, arguments);
        const QString found = QStandardPaths::findExecutable(program);
        QVERIFY2(!found.isEmpty(), qPrintable(program + u" is missing: run scripts/bootstrap"_s));
        arguments.last() = installed(arguments.last());
        const Run r = run(found, arguments);
        QVERIFY2(r.code == 0, qPrintable(r.out + r.err));
    }

    void launcherNamesTheInstalledProgramAndIcon()
    {
        QFile f(installed(u"share/applications/velmora.desktop"_s));
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray entry = f.readAll();
        // The newlines on both sides pin the whole line: "TryExec=Velmora" or "Exec=Velmora
        // --demo" would not match.
        QVERIFY(entry.contains("\nExec=Velmora\n"));
        QVERIFY(entry.contains("\nIcon=velmora\n"));
        QVERIFY(entry.contains("\nCategories=Office;\n"));
        // Only the key is pinned, so the translated text may change freely.
        QVERIFY(entry.contains("\nComment[ru]="));
        QVERIFY(entry.contains("\nComment[hy]="));
    }

    void commandLine()
    {
        const QString velmora = installed(u"bin/Velmora"_s);
        Run r = run(velmora, {u"--version"_s});
        QCOMPARE(r.code, 0);
        // The adjacent literals join into one UTF-16 string, which works only while
        // PELLANOR_VERSION is itself a string literal.
        QCOMPARE(r.out, u"Velmora " PELLANOR_VERSION "\n"_s);
        r = run(velmora, {u"--help"_s});
        QCOMPARE(r.code, 0);
        QVERIFY(r.out.contains(u"--demo"_s));
    }

    void installedProgramsStart()
    {
        // The application, started from another folder on the test display, serves later launches.
        QProcess velmora;
        velmora.setWorkingDirectory(m_elsewhere.path());
        velmora.start(installed(u"bin/Velmora"_s), {u"--no-such-flag"_s});
        QVERIFY(velmora.waitForStarted(TestMain::hangGuardMs));
        // Waiting for this hand-off first makes sure that the real second launch below meets a
        // program already taking launches.
        SingleInstance client;
        QVERIFY(client.handOff({u"Velmora"_s}, 60000));
        QCOMPARE(velmora.state(), QProcess::Running);

        // A later launch with flags hands them over and says they are ignored.
        const Run later = run(installed(u"bin/Velmora"_s), {u"--demo"_s});
        // Code 0 also shows that the second process ended by itself within the time limit instead
        // of staying open as another application.
        QCOMPARE(later.code, 0);
        QVERIFY2(later.err.contains(u"ignored: --demo"_s), qPrintable(later.err));

        // Standard error is read only after the exit, when everything the program wrote has
        // arrived.
        velmora.terminate();
        QVERIFY(velmora.waitForFinished(TestMain::hangGuardMs));
        QVERIFY(
            QString::fromUtf8(velmora.readAllStandardError()).contains(u"unknown option --no-such-flag"_s));

        // The widget host finds the installed plug-in: it places its widgets and keeps them for the next
        // login.
        QProcess host;
        host.setWorkingDirectory(m_elsewhere.path());
        host.start(installed(u"bin/tavrin-host"_s), {});
        QVERIFY(host.waitForStarted(TestMain::hangGuardMs));
        const QString autostart = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
                                  u"/autostart/tavrin-host.desktop"_s;
        // The wait also ends when the host stops, so a crash is reported at once with its own
        // error text instead of after the full time limit.
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(autostart) || host.state() != QProcess::Running,
                                 TestMain::hangGuardMs);
        QVERIFY2(host.state() == QProcess::Running, host.readAllStandardError().constData());
        QFile entry(autostart);
        QVERIFY(entry.open(QIODevice::ReadOnly));
        // The entry must hold the absolute path, because the temporary prefix is not on the search
        // path; the quotes keep a path with blanks in one piece.
        const QByteArray exec = "Exec=\"" + QFile::encodeName(installed(u"bin/tavrin-host"_s)) + '"';
        QVERIFY(entry.readAll().contains(exec));
        host.terminate();
        QVERIFY(host.waitForFinished(TestMain::hangGuardMs));
    }
};

PELLANOR_TEST_MAIN(tst_Install, .app = TestMain::App::widgets, .home = true, .dpi96 = true)
#include "tst_Install.moc"
