#include "SecretServiceSession.h"
#include "TestMain.h"

#include "Profiles.h"
#include "Settings.h"

#include <QJsonArray>
#include <QTest>

using namespace Qt::Literals::StringLiterals;

// The saved profile list.
class tst_Profiles : public QObject
{
    Q_OBJECT

    std::unique_ptr<SecretServiceSession> m_session;

    static bool clearAll() { return Settings::app().remove(Profiles::key()); }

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
        QVERIFY(Profiles::remember(u"https://h"_s, u"Anna.Ivanova@Example.ORG"_s));
        QVERIFY(Profiles::remember(u"https://h"_s, u"anna.ivanova@example.org"_s));
        QVERIFY(Profiles::remember(u"https://h"_s, u"ÀNNA@ПОЧТА.РФ"_s));
        QVERIFY(Profiles::remember(u"https://h/"_s, u"anna.ivanova@example.org"_s)); // other address
        const QList<SavedProfile> expected{{u"https://h"_s, u"anna.ivanova@example.org"_s},
                                           {u"https://h"_s, u"ànna@почта.рф"_s},
                                           {u"https://h/"_s, u"anna.ivanova@example.org"_s}};
        QCOMPARE(Profiles::all(), expected);
    }

    void cleanupTestCase()
    {
        QVERIFY(clearAll());
        m_session.reset();
    }
};

PELLANOR_TEST_MAIN(tst_Profiles)
#include "tst_Profiles.moc"
