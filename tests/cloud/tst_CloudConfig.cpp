#include "SecretServiceSession.h"
#include "StoredSecrets.h"
#include "TestMain.h"

#include "CloudConfig.h"
#include "Keychain.h"
#include "Settings.h"

#include <QTest>

using namespace Qt::Literals::StringLiterals;

// A profile's connection settings: the forms of the pin, the signed-in test, and the stored items.
class tst_CloudConfig : public QObject
{
    Q_OBJECT

    std::unique_ptr<SecretServiceSession> m_session;

private Q_SLOTS:
    void initTestCase()
    {
        m_session = std::make_unique<SecretServiceSession>(SecretServiceSession::Keyring::unlocked);
        QVERIFY2(m_session->isValid(), "no private Secret Service (dbus-daemon, gnome-keyring-daemon)");
    }

    void fingerprintForms_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("normalized");
        QTest::addColumn<QString>("pretty");
        QTest::newRow("pairs in lower case") << u"aa:bb"_s << u"AABB"_s << u"AA:BB"_s;
        QTest::newRow("blank, colon, odd length") << u"ab cd:e"_s << u"ABCDE"_s << u"AB:CD:E"_s;
        QTest::newRow("empty") << QString() << QString() << QString();
        QTest::newRow("no digits at all") << u"zz-yy"_s << QString() << QString();
        QTest::newRow("letters beyond F dropped") << u"0g1h2"_s << u"012"_s << u"01:2"_s;
        QTest::newRow("full-width digits kept as they are") << u"ａ１"_s << u"Ａ１"_s << u"Ａ１"_s;
        QTest::newRow("digit with a mark is no digit") << u"a\u0301b"_s << u"B"_s << u"B"_s;
    }
    void fingerprintForms()
    {
        QFETCH(QString, stored);
        QFETCH(QString, normalized);
        QFETCH(QString, pretty);
        const CloudConfig c{u"https://h"_s, u"a@b.c"_s, QString(), stored};
        QCOMPARE(c.normalizedFingerprint(), normalized);
        QCOMPARE(c.prettyFingerprint(), pretty);
    }

    void isLoggedIn_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("token");
        QTest::addColumn<bool>("loggedIn");
        QTest::newRow("address and token") << u"https://h.example:8787"_s << u"t"_s << true;
        QTest::newRow("no token") << u"https://h.example:8787"_s << QString() << false;
        QTest::newRow("no host") << u"h.example:8787"_s << u"t"_s << false;
        QTest::newRow("no address") << QString() << u"t"_s << false;
    }
    void isLoggedIn()
    {
        QFETCH(QString, url);
        QFETCH(QString, token);
        QFETCH(bool, loggedIn);
        QCOMPARE((CloudConfig{url, u"a@b.c"_s, token, QString()}.isLoggedIn()), loggedIn);
    }

    void saveThenOf()
    {
        const SavedProfile p{u"https://h.example:8787"_s, u"a@b.c"_s};
        const CloudConfig saved{p.url, p.email, u"tok-1"_s, u"ab:cd"_s};
        QVERIFY(StoredSecrets::save(saved));
        QCOMPARE(StoredSecrets::get(u"session:https://h.example:8787|a@b.c"_s),
                 std::optional<QString>(u"tok-1"_s));
        QCOMPARE(Settings::app().string(u"fp:https://h.example:8787"_s), u"ab:cd"_s); // stored as given
        QCOMPARE(StoredSecrets::config(p), saved);

        // Signing out: the token goes, the pin (also an empty one) is written as it is.
        const CloudConfig out{p.url, p.email, QString(), QString()};
        QVERIFY(StoredSecrets::save(out));
        QCOMPARE(StoredSecrets::get(u"session:https://h.example:8787|a@b.c"_s), std::nullopt);
        QVERIFY(Settings::app().contains(u"fp:https://h.example:8787"_s));
        QCOMPARE(StoredSecrets::config(p), out);
    }

    void pinBelongsToTheAddress()
    {
        QVERIFY(StoredSecrets::save(CloudConfig{u"https://shared"_s, u"one@b.c"_s, u"t1"_s, u"11:22"_s}));
        const CloudConfig other = StoredSecrets::config(SavedProfile{u"https://shared"_s, u"two@b.c"_s});
        QCOMPARE(other.fingerprint, u"11:22"_s);
        QCOMPARE(other.token, QString());
        QVERIFY(StoredSecrets::save(CloudConfig{u"https://shared"_s, u"one@b.c"_s, QString(), u"11:22"_s}));
    }

    void cleanupTestCase() { m_session.reset(); }
};

PELLANOR_TEST_MAIN(tst_CloudConfig)
#include "tst_CloudConfig.moc"
