// The launch flags of the real program: it is started with flags in a home of the test's own (a private
// session bus with its own keyring), and its result lines are read from its standard error stream. The
// online checks run against the TLS test server on 127.0.0.1.
#include "CaseStore.h"
#include "EndProcess.h"
#include "SecretServiceSession.h"
#include "Settings.h"
#include "TestMain.h"

#include "TestHome.h"
#include "TestServer.h"

#include "CloudConfig.h"
#include "Profiles.h"
#include "TaskStore.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

using namespace Qt::Literals::StringLiterals;

namespace {

// The letters outside ASCII make encoding matter: the tests send this as UTF-8 on standard input
// and decode the program's output as UTF-8 before searching it for a leak.
const QString kPassword = u"Пароль-секрет-42"_s;

// One run of the program, its standard error read line by line.
class ProgramRun
{
public:
    // Ends the program also when a failed QVERIFY leaves the test early. After an explicit stop()
    // it runs a second time, on a process that has already ended.
    ~ProgramRun() { stop(); }

    // False means the program did not start in time; it says nothing about what it did afterwards.
    // `input` is everything the program will get on its standard input.
    bool start(const QStringList &arguments, const QByteArray &input = {})
    {
        m_process.setProgram(QStringLiteral(VELMORA_PROGRAM));
        m_process.setArguments(arguments);
        // A screen that holds the demonstration's arrangement of 1440×900 at (40, 60) whole.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Tests the start of the value, since the platform name may be followed by options. Any
        // other platform keeps the screen it has.
        if (env.value(u"QT_QPA_PLATFORM"_s).startsWith(u"offscreen"_s))
            env.insert(u"QT_QPA_PLATFORM"_s, u"offscreen:configfile="_s + QStringLiteral(PELLANOR_FIXTURES) +
                                                 u"/screens/1600x1000.json"_s);
        m_process.setProcessEnvironment(env);
        m_process.start();
        if (!m_process.waitForStarted(TestMain::hangGuardMs))
            return false;
        m_process.write(input);
        // The program sees the end of its input after these bytes, so a read in it cannot block
        // waiting for more, even when `input` is empty.
        m_process.closeWriteChannel();
        return true;
    }

    // Waits until `count` lines starting with `prefix` have come; they are returned (fewer on failure).
    QStringList waitFor(const QString &prefix, int count = 1, int timeoutMs = TestMain::hangGuardMs)
    {
        QDeadlineTimer deadline(timeoutMs);
        for (;;) {
            // The list is rebuilt from all lines kept so far, so a line that came during an
            // earlier wait still counts. In cloudTest the windows line may already be there when
            // it is asked for.
            read();
            QStringList found;
            for (const QString &l : std::as_const(m_lines))
                if (l.startsWith(prefix))
                    found.append(l);
            if (found.size() >= count || deadline.hasExpired() || m_process.state() == QProcess::NotRunning)
                return found;
            // Sleeps in slices of at most a second, so the deadline and the process state are
            // looked at again: 30000 ms left gives 1000, 400 gives 400. The lower bound of 1 keeps
            // out negative values, which would wait without limit.
            m_process.waitForReadyRead(
                int(std::max<qint64>(1, std::min<qint64>(deadline.remainingTime(), 1000))));
        }
    }

    // Includes the unfinished last line, so a password printed without a line end is found too.
    QString allOutput()
    {
        read();
        return m_lines.join(u'\n') + u'\n' + QString::fromUtf8(m_partial);
    }

    void stop() { endProcess(m_process); }

private:
    // Moves whole lines to m_lines and keeps the rest for the next call: "ab\ncd" adds "ab" and
    // leaves "cd". Decoding waits for the whole line, so a UTF-8 character split between two reads
    // is not broken.
    void read()
    {
        m_partial += m_process.readAllStandardError();
        qsizetype nl;
        while ((nl = m_partial.indexOf('\n')) >= 0) {
            m_lines.append(QString::fromUtf8(m_partial.left(nl)));
            m_partial.remove(0, nl + 1);
        }
    }

    QProcess m_process;
    QStringList m_lines;
    QByteArray m_partial;
};

} // namespace

class tst_Demo : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_certs;
    std::optional<TestServer::Certificate> m_cert;
    TestServer m_server;

private Q_SLOTS:
    void initTestCase()
    {
        m_certs = std::make_unique<QTemporaryDir>();
        m_cert = TestServer::makeCertificate(m_certs->path(), u"self"_s, u"ec"_s, u"server"_s);
        QVERIFY(m_cert);
        QVERIFY(m_server.start(m_cert));
    }

    // Runs before each test. The tests count saved profiles exactly, so one left by an earlier
    // test would fail them.
    void init()
    {
        TestHome::clear();
        m_server.reset();
    }

    // Covers flags with bad values over settings saved beforehand: the unknown language "xx"
    // leaves the saved "hy", while --theme without a value ends in "ivory", not the saved "sage".
    // The valid clock is stored as given.
    void demo()
    {
        CourtCase mine = CourtCase::blank();
        mine.number = u"my own case"_s;
        QVERIFY(CaseStore::write({mine}, u"cases.json"_s));
        Settings::group().setValue(u"lang"_s, u"hy"_s);
        Settings::group().setValue(u"theme"_s, u"sage"_s);

        ProgramRun run;
        QVERIFY(run.start({u"--demo"_s, u"--lang"_s, u"xx"_s, u"--clock"_s, u"flip"_s, u"--theme"_s}));
        const QStringList lines = run.waitFor(u"demo windows: "_s, 3);
        QCOMPARE(lines.size(), 3);
        for (const QString &line : lines)
            QVERIFY2(line.contains(u"WindowRoot (40.0, 60.0, 1440.0, 900.0) visible=true"_s),
                     qPrintable(line));
        // The program is ended before its files are read here, so it cannot change them between
        // the checks.
        run.stop();

        const QList<CourtCase> cases = CaseStore::loadFile(u"cases.json"_s);
        QCOMPARE(cases.size(), 5);
        QCOMPARE(cases.at(3).number, u"ՇԴ/1234/02/26"_s);
        QCOMPARE(cases.at(3).court, u"Շիրակի մարզի ընդհանուր իրավասության դատարան"_s);
        QCOMPARE(cases.at(0).hearings.size(), 2);
        QCOMPARE(Settings::group().string(u"lang"_s), u"hy"_s);
        QCOMPARE(Settings::group().string(u"theme"_s), u"ivory"_s);
        QCOMPARE(Settings::group().string(u"clock"_s), u"flip"_s);
        // The user's own case is not lost: a backup holds it.
        const QStringList backups = TaskStore::backups();
        QVERIFY(!backups.isEmpty());
        QFile backup(backups.last());
        QVERIFY(backup.open(QIODevice::ReadOnly));
        QVERIFY(backup.readAll().contains("my own case"));
    }

    void demoProfilesAreAddedOnce()
    {
        // Both runs share one home, because init() does not run between them. Two profiles at the
        // end, not four, show that the second run added none.
        for (int i = 0; i < 2; ++i) {
            ProgramRun run;
            QVERIFY(run.start({u"--demo-profiles"_s, u"--demo"_s, u"--theme"_s, u"midnight"_s}));
            QCOMPARE(run.waitFor(u"demo windows: "_s).size(), 1);
            run.stop();
        }
        const QList<SavedProfile> saved = Profiles::all();
        QCOMPARE(saved.size(), 2);
        QCOMPARE(saved.at(0).url, CloudConfig::defaultURL());
        QCOMPARE(saved.at(1).email, u"demo.partner@example.com"_s);
        QCOMPARE(Settings::group().string(u"theme"_s), u"midnight"_s);
        QCOMPARE(Settings::group().string(u"clock"_s), u"retro"_s);
    }

    void loginTestReportsAServerWithoutTrust()
    {
        // The account exists, but no key is pinned, unlike in cloudTest. The result line therefore
        // has to carry the server's full fingerprint.
        m_server.session(u"judge@example.com"_s, kPassword);
        ProgramRun run;
        QVERIFY(run.start({u"--demo"_s, u"--cloud-login-test"_s, m_server.url(), u"judge@example.com"_s},
                          kPassword.toUtf8() + '\n'));
        const QStringList lines = run.waitFor(u"cloud login "_s);
        QCOMPARE(lines.size(), 1);
        QVERIFY2(lines.first().startsWith(u"cloud login result: "_s), qPrintable(lines.first()));
        QVERIFY2(lines.first().endsWith(u" | fp="_s + m_cert->keyFingerprint), qPrintable(lines.first()));
        QVERIFY(!run.allOutput().contains(kPassword));
    }

    void cloudTest()
    {
        // This computer knows the server already: its key is pinned.
        Settings::app().setValue(CloudConfig::pinKey(m_server.url()), m_cert->keyFingerprint);
        ProgramRun run;
        QVERIFY(run.start(
            {u"--demo"_s, u"--two-windows"_s, u"--cloud-test"_s, m_server.url(), u"Lawyer@Example.com"_s},
            kPassword.toUtf8() + '\n'));
        const QStringList lines = run.waitFor(u"cloud "_s);
        QCOMPARE(lines.size(), 1);
        const QString id = m_server.url() + u"|lawyer@example.com"_s;
        QVERIFY2(lines.first().startsWith(u"cloud profile: "_s + id + u" copied: 5 status: ok("_s),
                 qPrintable(lines.first()));
        // This line shows only the first 12 characters of the fingerprint; the login test expects
        // all of it.
        QVERIFY2(lines.first().endsWith(u" cases: 5 local: 5 fp: "_s + m_cert->keyFingerprint.left(12)),
                 qPrintable(lines.first()));
        const QStringList windows = run.waitFor(u"cloud windows: "_s);
        QCOMPARE(windows.size(), 1);
        QCOMPARE(windows.first(),
                 u"cloud windows: [\"Pellanor — lawyer@example.com\", \"Pellanor — Local database\"]"_s);
        run.stop();
        QVERIFY(!run.allOutput().contains(kPassword));
        QCOMPARE(Profiles::all().size(), 1);
    }

    void refusedRegistration()
    {
        // The address is taken under a different password, and the key is pinned so that trust in
        // the server is not what fails. No profile may remain after the refusal.
        m_server.session(u"taken@example.com"_s, u"another password"_s);
        Settings::app().setValue(CloudConfig::pinKey(m_server.url()), m_cert->keyFingerprint);
        ProgramRun run;
        QVERIFY(run.start({u"--demo"_s, u"--cloud-test"_s, m_server.url(), u"taken@example.com"_s},
                          kPassword.toUtf8() + '\n'));
        const QStringList lines = run.waitFor(u"cloud "_s);
        QCOMPARE(lines.size(), 1);
        QVERIFY2(lines.first().startsWith(u"cloud error: "_s), qPrintable(lines.first()));
        QVERIFY(Profiles::all().isEmpty());
    }
};

// Made before anything reads the settings or talks to a bus; the program started by the tests inherits it.
std::optional<int> privateKeyring(int, char **)
{
    // A platform chosen by the caller is kept. The value set here also reaches
    // ProgramRun::start(), which adds the screen file to it.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Static, so the session outlives this function and lasts while the tests run. Returning no
    // value lets them go on; a number ends the run with that exit code.
    static SecretServiceSession session(SecretServiceSession::Keyring::unlocked);
    if (session.isValid())
        return std::nullopt;
    qWarning("no private session bus with a keyring");
    return 1;
}

PELLANOR_TEST_MAIN(tst_Demo, .setUp = privateKeyring)
#include "tst_Demo.moc"
