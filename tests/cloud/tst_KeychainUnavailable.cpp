#include "SecretServiceSession.h"
#include "TestMain.h"
#include "TiedToTest.h"

#include "L10n.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTest>

using namespace Qt::Literals::StringLiterals;

// When credentials cannot be stored (no bus, no Secret Service, no keyring, a locked keyring) every write
// says so to its caller in the interface language, nothing reads as signed in, the profile's status line
// says why it cannot sync, and no secret lands anywhere in plain text.
class tst_KeychainUnavailable : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void failuresAreReported_data()
    {
        QTest::addColumn<int>("keyring");
        QTest::addColumn<bool>("bus");
        QTest::addColumn<QString>("reason"); // the text key of what the user is told
        QTest::newRow("no session bus")
            << int(SecretServiceSession::Keyring::none) << false << u"cloud.err.keychainMissing"_s;
        QTest::newRow("no Secret Service")
            << int(SecretServiceSession::Keyring::none) << true << u"cloud.err.keychainMissing"_s;
        QTest::newRow("locked keyring")
            << int(SecretServiceSession::Keyring::locked) << true << u"cloud.err.keychainLocked"_s;
    }
    void failuresAreReported()
    {
        QFETCH(int, keyring);
        QFETCH(bool, bus);
        QFETCH(QString, reason);
        // A session the profile signed in with earlier, in the keyring now locked.
        const QString account = u"session:https://h.example:8787|a@b.c"_s;
        SecretServiceSession session(static_cast<SecretServiceSession::Keyring>(keyring),
                                     {{account, "probe-earlier-1f0a"}});
        QVERIFY(session.isValid());
        if (!bus)
            qputenv("DBUS_SESSION_BUS_ADDRESS",
                    QFile::encodeName(u"unix:path="_s + session.home() + u"/no-bus"_s));

        const QByteArray token = "probe-token-5b1e", session2 = "probe-session-77c0",
                         password = "probe-password-c3d2";
        QProcess probe;
        probe.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        TiedToTest::tie(probe); // it writes to ctest's output
        probe.start(
            QStringLiteral(KEYCHAIN_PROBE),
            {QString::fromLatin1(token), QString::fromLatin1(session2), QString::fromLatin1(password)});
        QVERIFY(probe.waitForFinished(TestMain::hangGuardMs));
        QCOMPARE(probe.exitCode(), 0);
        const QJsonObject r = QJsonDocument::fromJson(probe.readAllStandardOutput()).object();
        QVERIFY2(!r.isEmpty(), "the probe printed nothing");

        // The probe speaks English, the interface language of a fresh home.
        QCOMPARE(r.value("set"_L1).toBool(true), false);
        QCOMPARE(r.value("setError"_L1).toString(), L(reason));
        QVERIFY(r.value("get"_L1).isNull());
        QCOMPARE(r.value("getError"_L1).toString(), L(reason));
        QCOMPARE(r.value("save"_L1).toBool(true), false);
        QCOMPARE(r.value("saveError"_L1).toString(), L(reason));
        QCOMPARE(r.value("pinStored"_L1).toBool(true), false); // a failed save changes nothing
        QCOMPARE(r.value("loggedIn"_L1).toBool(true), false);
        QCOMPARE(r.value("password"_L1).toBool(true), false);
        QCOMPARE(r.value("passwordError"_L1).toString(), L(reason));
        QCOMPARE(r.value("statusLine"_L1).toString(), L(reason));

        for (const QByteArray &secret : {token, session2, password})
            QCOMPARE(session.filesContaining(secret), QStringList());
    }
};

PELLANOR_TEST_MAIN(tst_KeychainUnavailable)
#include "tst_KeychainUnavailable.moc"
