#include "SecretServiceSession.h"
#include "TestMain.h"

#include "CloudConfig.h"
#include "Keychain.h"
#include "Profiles.h"
#include "Settings.h"

#include <QJsonArray>
#include <QTest>

using namespace Qt::Literals::StringLiterals;

// The saved profile list and remembered passwords, against a real Secret Service.
class tst_Profiles : public QObject
{
    Q_OBJECT

    std::unique_ptr<SecretServiceSession> m_session;

    static bool clearAll()
    {
        bool ok = true;
        for (const SavedProfile &p : Profiles::all())
            ok = Profiles::forget(p) && ok;
        Settings::app().remove(Profiles::key());
        return ok;
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_session = std::make_unique<SecretServiceSession>(SecretServiceSession::Keyring::unlocked);
        QVERIFY2(m_session->isValid(), "no private Secret Service (dbus-daemon, gnome-keyring-daemon)");
    }
    void init() { QVERIFY(clearAll()); }

    void storedValue_data()
    {
        QTest::addColumn<QJsonValue>("stored");
        QTest::addColumn<int>("count");
        QTest::newRow("missing") << QJsonValue() << 0;
        QTest::newRow("two")
            << QJsonValue(QStringLiteral(
                   "[{\"url\":\"https://a\",\"email\":\"x@y.z\"},{\"url\":\"b\",\"email\":\"\"}]"))
            << 2;
        QTest::newRow("one without email")
            << QJsonValue(
                   QStringLiteral("[{\"url\":\"https://a\",\"email\":\"x@y.z\"},{\"url\":\"https://b\"}]"))
            << 0;
        QTest::newRow("not JSON") << QJsonValue(u"[{"_s) << 0;
        QTest::newRow("an object") << QJsonValue(
                                          QStringLiteral("{\"url\":\"https://a\",\"email\":\"x@y.z\"}"))
                                   << 0;
        QTest::newRow("not a text") << QJsonValue(
                                           QJsonArray{QJsonObject{{"url"_L1, "a"_L1}, {"email"_L1, "b"_L1}}})
                                    << 0;
    }
    void storedValue()
    {
        QFETCH(QJsonValue, stored);
        QFETCH(int, count);
        if (!stored.isUndefined())
            QVERIFY(Settings::app().setValue(Profiles::key(), stored));
        QCOMPARE(Profiles::all().size(), count);
    }

    void writeKeepsOrderCompactly()
    {
        const QList<SavedProfile> list{{u"https://b.example:8787"_s, u"z@b.c"_s},
                                       {u"https://a"_s, u"a@b.c"_s}};
        QVERIFY(Profiles::write(list));
        QCOMPARE(Profiles::all(), list);
        QCOMPARE(Settings::app().string(Profiles::key()),
                 QStringLiteral(
                     "[{\"url\":\"https:\\/\\/b.example:8787\",\"email\":\"z@b.c\"},{\"url\":\"https:\\/\\/"
                     "a\",\"email\":\"a@b.c\"}]"));
    }

    void rememberLowerCasesAndAddsOnce()
    {
        QVERIFY(Profiles::remember(u"https://h"_s, u"Anna.Ivanova@Example.ORG"_s, std::nullopt));
        QVERIFY(Profiles::remember(u"https://h"_s, u"anna.ivanova@example.org"_s, std::nullopt));
        QVERIFY(Profiles::remember(u"https://h"_s, u"ÀNNA@ПОЧТА.РФ"_s, std::nullopt));
        QVERIFY(Profiles::remember(u"https://h/"_s, u"anna.ivanova@example.org"_s,
                                   std::nullopt)); // other address
        const QList<SavedProfile> expected{{u"https://h"_s, u"anna.ivanova@example.org"_s},
                                           {u"https://h"_s, u"ànna@почта.рф"_s},
                                           {u"https://h/"_s, u"anna.ivanova@example.org"_s}};
        QCOMPARE(Profiles::all(), expected);
    }

    void rememberedPassword()
    {
        const SavedProfile p{u"https://h"_s, u"a@b.c"_s};
        QVERIFY(Profiles::remember(p.url, u"A@B.C"_s, u"secret one"_s));
        QCOMPARE(Profiles::password(p), std::optional<QString>(u"secret one"_s));
        QVERIFY(Profiles::remember(p.url, p.email, std::nullopt)); // absent: kept
        QCOMPARE(Profiles::password(p), std::optional<QString>(u"secret one"_s));
        QVERIFY(Profiles::remember(p.url, p.email, u"secret two"_s));
        QCOMPARE(Profiles::password(p), std::optional<QString>(u"secret two"_s));
        QVERIFY(Profiles::remember(p.url, p.email, QString())); // empty: deleted
        QCOMPARE(Profiles::password(p), std::nullopt);
        QCOMPARE(Keychain::get(Profiles::passwordAccount(p.id())), std::nullopt);
    }

    void forgetDeletesCredentialsKeepsPinAndNeighbours()
    {
        const SavedProfile gone{u"https://h"_s, u"a@b.c"_s};
        const SavedProfile stays{u"https://h"_s, u"other@b.c"_s};
        QVERIFY(Profiles::remember(gone.url, gone.email, u"pw-a"_s));
        QVERIFY(Profiles::remember(stays.url, stays.email, u"pw-b"_s));
        QVERIFY((CloudConfig{gone.url, gone.email, u"token-a"_s, u"AA:BB"_s}.save()));
        QVERIFY((CloudConfig{stays.url, stays.email, u"token-b"_s, u"AA:BB"_s}.save()));

        QVERIFY(Profiles::forget(gone));
        QCOMPARE(Profiles::all(), QList<SavedProfile>{stays});
        QCOMPARE(Profiles::password(gone), std::nullopt);
        QCOMPARE(Keychain::get(CloudConfig::sessionAccount(gone.id())), std::nullopt);
        QCOMPARE(Settings::app().string(CloudConfig::pinKey(gone.url)), u"AA:BB"_s);
        QCOMPARE(Profiles::password(stays), std::optional<QString>(u"pw-b"_s));
        QCOMPARE(CloudConfig::of(stays).token, u"token-b"_s);
    }

    void cleanupTestCase()
    {
        QVERIFY(clearAll());
        m_session.reset();
    }
};

PELLANOR_TEST_MAIN(tst_Profiles)
#include "tst_Profiles.moc"
