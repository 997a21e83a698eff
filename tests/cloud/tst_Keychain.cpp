#include "SecretServiceSession.h"
#include "StoredSecrets.h"
#include "TestMain.h"

#include "Keychain.h"
#include "Settings.h"

#include <QProcess>
#include <QTest>
#include <QTimer>

#include <csignal>

using namespace Qt::Literals::StringLiterals;

namespace {

QCoro::Task<> readInto(QString account, std::shared_ptr<std::optional<Keychain::Answer>> out)
{
    *out = co_await Keychain::read(account);
}

} // namespace

// Credentials against a real Secret Service (gnome-keyring on a bus of the test's own).
class tst_Keychain : public QObject
{
    Q_OBJECT

    std::unique_ptr<SecretServiceSession> m_session;

    // The command-line client of the Secret Service, as another program sees the store.
    static QByteArray secretTool(const QStringList &args, const QByteArray &input = {})
    {
        QProcess tool;
        tool.start(QStringLiteral("secret-tool"), args);
        if (!tool.waitForStarted(TestMain::hangGuardMs))
            return "(no secret-tool)";
        tool.write(input);
        tool.closeWriteChannel();
        tool.waitForFinished(TestMain::hangGuardMs);
        return tool.readAllStandardOutput();
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_session = std::make_unique<SecretServiceSession>(SecretServiceSession::Keyring::unlocked);
        QVERIFY2(m_session->isValid(), "no private Secret Service (dbus-daemon, gnome-keyring-daemon)");
    }

    void setGetReplaceDelete_data()
    {
        QTest::addColumn<QString>("value");
        QTest::newRow("token") << u"0f8e1c2d-token"_s;
        QTest::newRow("non-ASCII password") << u"пароль Գաղտնաբառ 🔑"_s;
        QTest::newRow("spaces kept") << u"  two  spaces  "_s;
    }
    void setGetReplaceDelete()
    {
        QFETCH(QString, value);
        const QString account = u"session:https://h.example:8787|anna@example.org"_s;
        QString error;
        QVERIFY2(StoredSecrets::set(account, value, &error), qPrintable(error));
        QVERIFY(error.isEmpty());
        QCOMPARE(StoredSecrets::get(account), std::optional<QString>(value));
        QVERIFY(StoredSecrets::set(account, u"replaced"_s));
        QCOMPARE(StoredSecrets::get(account), std::optional<QString>(u"replaced"_s));
        QVERIFY(StoredSecrets::set(account, QString()));
        QCOMPARE(StoredSecrets::get(account), std::nullopt);
        QVERIFY(StoredSecrets::set(account, QString())); // deleting nothing is no failure
    }

    // A store that does not answer (its daemon held, as while its unlock prompt is open) does not hold the
    // caller's thread: its events run on, and the answer comes once the store goes on.
    void readWaitsWithoutBlocking()
    {
        const QString account = u"session:https://held.example|anna@example.org"_s;
        QVERIFY(StoredSecrets::set(account, u"held value"_s));
        const pid_t daemon = pid_t(m_session->keyringPid());
        QVERIFY(daemon > 0);
        QCOMPARE(::kill(daemon, SIGSTOP), 0);
        const auto answer = std::make_shared<std::optional<Keychain::Answer>>();
        readInto(account, answer);
        bool ran = false;
        QTimer::singleShot(0, this, [&] { ran = true; });
        const bool eventRan = QTest::qWaitFor([&] { return ran; }, TestMain::hangGuardMs);
        const bool stillWaiting = !answer->has_value();
        QCOMPARE(::kill(daemon, SIGCONT), 0);
        QVERIFY(eventRan);
        QVERIFY(stillWaiting);
        QVERIFY(QTest::qWaitFor([&] { return answer->has_value(); }, TestMain::hangGuardMs));
        QVERIFY((*answer)->ok);
        QCOMPARE((*answer)->value, std::optional<QString>(u"held value"_s));
        QVERIFY(StoredSecrets::set(account, QString()));
    }

    void accountsAreSeparate()
    {
        QVERIFY(StoredSecrets::set(u"pw:a|x"_s, u"one"_s));
        QVERIFY(StoredSecrets::set(u"pw:a|y"_s, u"two"_s));
        QVERIFY(StoredSecrets::set(u"session:a|x"_s, u"three"_s));
        QCOMPARE(StoredSecrets::get(u"pw:a|x"_s), std::optional<QString>(u"one"_s));
        QCOMPARE(StoredSecrets::get(u"pw:a|y"_s), std::optional<QString>(u"two"_s));
        QVERIFY(StoredSecrets::set(u"pw:a|x"_s, QString()));
        QCOMPARE(StoredSecrets::get(u"pw:a|x"_s), std::nullopt);
        QCOMPARE(StoredSecrets::get(u"pw:a|y"_s), std::optional<QString>(u"two"_s));
        QCOMPARE(StoredSecrets::get(u"session:a|x"_s), std::optional<QString>(u"three"_s));
        QVERIFY(StoredSecrets::set(u"pw:a|y"_s, QString()));
        QVERIFY(StoredSecrets::set(u"session:a|x"_s, QString()));
    }

    void nothingStoredInPlainText()
    {
        const QByteArray secret = "plain-text-must-not-appear-4711";
        QVERIFY(StoredSecrets::set(u"pw:plain"_s, QString::fromLatin1(secret)));
        QCOMPARE(StoredSecrets::get(u"pw:plain"_s), std::optional<QString>(QString::fromLatin1(secret)));
        QCOMPARE(m_session->filesContaining(secret), QStringList());
        // It is in the Secret Service, where any other client of it finds it.
        QCOMPARE(secretTool({u"lookup"_s, u"user"_s, u"pw:plain"_s, u"server"_s, Keychain::service()}),
                 secret);
        QVERIFY(StoredSecrets::set(u"pw:plain"_s, QString()));
    }

    void itemsFiledByOthers_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<std::optional<QString>>("read");
        QTest::newRow("UTF-8 text") << "текст ok"_ba << std::optional<QString>(u"текст ok"_s);
        QTest::newRow("bytes that are no UTF-8") << "\xff\xfe\x80 not UTF-8"_ba << std::optional<QString>();
    }
    void itemsFiledByOthers()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(std::optional<QString>, read);
        // Filed by another program, as base64-coded bytes.
        secretTool({u"store"_s, u"--label=raw"_s, u"user"_s, u"pw:raw"_s, u"server"_s, Keychain::service(),
                    u"type"_s, u"base64"_s},
                   bytes.toBase64());
        QCOMPARE(secretTool({u"lookup"_s, u"user"_s, u"pw:raw"_s}), bytes.toBase64());
        QCOMPARE(StoredSecrets::get(u"pw:raw"_s), read);
        QVERIFY(StoredSecrets::set(u"pw:raw"_s, QString()));
        QCOMPARE(secretTool({u"lookup"_s, u"user"_s, u"pw:raw"_s}), QByteArray());
    }

    void plainCopyOfEarlierBuildsIsReadThenRemoved()
    {
        const QString account = u"session:legacy|me@x.org"_s;
        QVERIFY(Settings::app().setValue("kc."_L1 + account, u"old-token"_s));
        QCOMPARE(StoredSecrets::get(account),
                 std::optional<QString>(u"old-token"_s)); // the store has nothing
        QVERIFY(StoredSecrets::set(account, u"new-token"_s));
        QVERIFY(!Settings::app().contains("kc."_L1 + account));
        QCOMPARE(StoredSecrets::get(account), std::optional<QString>(u"new-token"_s));

        // The store's item wins over a plain copy; deleting removes both.
        QVERIFY(Settings::app().setValue("kc."_L1 + account, u"stale"_s));
        QCOMPARE(StoredSecrets::get(account), std::optional<QString>(u"new-token"_s));
        QVERIFY(StoredSecrets::set(account, QString()));
        QVERIFY(!Settings::app().contains("kc."_L1 + account));
        QCOMPARE(StoredSecrets::get(account), std::nullopt);
    }

    void cleanupTestCase() { m_session.reset(); }
};

PELLANOR_TEST_MAIN(tst_Keychain)
#include "tst_Keychain.moc"
