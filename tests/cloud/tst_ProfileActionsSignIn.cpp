// Signing in and registering against the TLS test server, with the session, the pin, the profile and the
// remembered password in a real Secret Service and the application settings. A refused sign-in stores
// nothing.
#include "AppPaths.h"
#include "CaseFiles.h"
#include "ProfileTestBed.h"
#include "Settings.h"
#include "TestMain.h"

#include "CertificatePin.h"
#include "L10n.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusReply>
#include <QDir>
#include <QJsonDocument>

using namespace ProfileTest;

namespace {

const QString email = u"anna@example.org"_s;
using Result = ProfileActions::SignInResult;

QString pinOf(const QString &url)
{
    Settings::app().reload();
    return Settings::app().string(CloudConfig::pinKey(url));
}

} // namespace

class tst_ProfileActionsSignIn : public QObject
{
    Q_OBJECT

    // First: HOME and XDG_* point into a folder of its own before anything reads them.
    SecretServiceSession m_session{SecretServiceSession::Keyring::unlocked};
    TestServer m_h;
    ProfileTestBed m_bed{m_h};
    QSslCertificate m_cert;

    Result signIn(const QString &url, const QString &mail, const QString &pw, bool registerFirst = false,
                  bool remember = true, const QString &confirmed = QString())
    {
        return QCoro::waitFor(m_bed.actions->signIn(url, mail, pw, registerFirst, remember, confirmed));
    }

    // What a refused sign-in must leave exactly as it was.
    struct Stored
    {
        QByteArray settings;
        std::optional<QString> session;
        std::optional<QString> password;
        QStringList files;
        friend bool operator==(const Stored &, const Stored &) = default;
    };
    Stored stored(const QString &id)
    {
        return {fileBytes(Settings::app().filePath()), StoredSecrets::get(CloudConfig::sessionAccount(id)),
                StoredSecrets::get(Profiles::passwordAccount(id)),
                QDir(AppPaths::container()).entryList(QDir::Files, QDir::Name)};
    }

private Q_SLOTS:
    void initTestCase()
    {
        QString why;
        QVERIFY2(m_session.isValid(), "no session bus with a Secret Service");
        QVERIFY2(m_h.start(&why), qPrintable(why));
        m_cert = serverCertificate(m_h.port());
        QVERIFY(!m_cert.isNull());
    }

    void init() { m_bed.fresh(); }
    void cleanupTestCase() { m_bed.reset(); }

    // A server with no pin that the system does not trust is not talked to; the fingerprint the refusal
    // shows, once confirmed, is what the sign-in pins.
    void untrustedServerNeedsConfirmation()
    {
        m_h.session(email);
        m_h.clearRequests();
        const QString url = m_h.url(0);
        const Stored before = stored(url + u'|' + email);

        const Result refused = signIn(url, email, QString::fromLatin1(TestServer::password));
        QVERIFY(!refused.ok());
        QVERIFY(refused.error);
        QCOMPARE(refused.error->kind(), CloudError::Kind::certUntrusted);
        QCOMPARE(refused.error->certificateFingerprint(), m_h.fingerprint());
        QCOMPARE(refused.error->fingerprint(), CertificatePin(m_cert).observed());
        QVERIFY(m_h.requestLines().isEmpty()); // the password never left
        QCOMPARE(stored(url + u'|' + email), before);

        // A confirmed fingerprint the server does not show: said as such, not as a changed certificate
        // (nothing was stored for this server), and nothing is sent or stored.
        const Result mismatched =
            signIn(url, email, QString::fromLatin1(TestServer::password), false, true, QString(64, u'B'));
        QVERIFY(!mismatched.ok());
        QCOMPARE(mismatched.message, L(u"cloud.err.certNotConfirmed"_s));
        QVERIFY(m_h.requestLines().isEmpty());
        QCOMPARE(stored(url + u'|' + email), before);

        const Result r = signIn(url, email, QString::fromLatin1(TestServer::password), false, true,
                                refused.error->fingerprint());
        QVERIFY2(r.ok(), qPrintable(r.message));
        QCOMPARE(pinOf(url), refused.error->fingerprint());
        QCOMPARE(Profiles::all(), QList<SavedProfile>{*r.profile});
        QCOMPARE(m_bed.manager->profiles(), Profiles::all());
        QVERIFY(StoredSecrets::config(*r.profile).isLoggedIn());
        QCOMPARE(CaseFiles::allFiles(), (QStringList{u"cases.json"_s, r.profile->file()}));
    }

    // A server the system trusts needs no confirmation; its key is pinned at the first sign-in and the pin is
    // never replaced by a later one.
    void trustedServerIsPinnedOnce()
    {
        m_bed.actions->setTrust(TrustCheck::withAuthorities({m_cert}));
        m_h.session(email);
        const QString url = m_h.url(0);
        const QString keyPin = CertificatePin(m_cert).observed();

        QVERIFY(signIn(url, email, QString::fromLatin1(TestServer::password)).ok());
        QCOMPARE(pinOf(url), keyPin);

        // A pin stored in another form (the certificate's, in pairs) stays as it is.
        const QString other = CloudConfig::pretty(m_h.fingerprint()).toLower();
        Settings::app().setValue(CloudConfig::pinKey(url), other);
        QVERIFY(signIn(url, email, QString::fromLatin1(TestServer::password)).ok());
        QCOMPARE(pinOf(url), other);

        // A pin the server does not match: a trusted server is still accepted, and the pin stays.
        const QString stale = QString(64, u'A');
        Settings::app().setValue(CloudConfig::pinKey(url), stale);
        QVERIFY(signIn(url, email, QString::fromLatin1(TestServer::password)).ok());
        QCOMPARE(pinOf(url), stale);
    }

    // The stored pin no longer matches and the system does not trust the server: refused with what it
    // presents now, nothing sent or stored. Once the user has confirmed that fingerprint it replaces the pin.
    void changedCertificateIsRefusedUntilConfirmed()
    {
        m_h.session(email);
        const QString url = m_h.url(0);
        const QString stale = QString(64, u'B');
        Settings::app().setValue(CloudConfig::pinKey(url), stale);
        m_h.clearRequests();
        const Stored before = stored(url + u'|' + email);

        const Result r = signIn(url, email, QString::fromLatin1(TestServer::password));
        QVERIFY(!r.ok());
        QVERIFY(r.error);
        QCOMPARE(r.error->kind(), CloudError::Kind::certChanged);
        QCOMPARE(r.error->certificateFingerprint(), m_h.fingerprint());
        QVERIFY(!r.error->fingerprint().isEmpty());
        QCOMPARE(r.message, L(u"cloud.err.cert"_s));
        QVERIFY(m_h.requestLines().isEmpty());
        QCOMPARE(stored(url + u'|' + email), before);
        QCOMPARE(pinOf(url), stale);

        const Result confirmed = signIn(url, email, QString::fromLatin1(TestServer::password), false, true,
                                        r.error->fingerprint());
        QVERIFY2(confirmed.ok(), qPrintable(confirmed.message));
        QCOMPARE(pinOf(url), r.error->fingerprint());
    }

    // The server's refusals come back as they are, and nothing is stored.
    void refusedSignInStoresNothing_data()
    {
        QTest::addColumn<QString>("mail");
        QTest::addColumn<QString>("pw");
        QTest::addColumn<bool>("registerFirst");
        QTest::addColumn<QString>("code");
        QTest::newRow("wrong password") << email << u"not the password"_s << false << u"bad_credentials"_s;
        QTest::newRow("unknown account")
            << u"nobody@example.org"_s << u"whatever123"_s << false << u"bad_credentials"_s;
        QTest::newRow("e-mail taken")
            << u"Anna@Example.org"_s << u"another password"_s << true << u"email_taken"_s;
        QTest::newRow("short password") << u"new@example.org"_s << u"short"_s << true << u"weak_password"_s;
    }

    void refusedSignInStoresNothing()
    {
        QFETCH(QString, mail);
        QFETCH(QString, pw);
        QFETCH(bool, registerFirst);
        QFETCH(QString, code);
        m_h.session(email);
        const QString url = m_h.url(0);
        const QString id = url + u'|' + mail.toLower();
        // An earlier session and remembered password of this very profile stay untouched.
        const CloudConfig earlier{url, mail.toLower(), u"earlier-token"_s, QString()};
        QVERIFY(StoredSecrets::save(earlier));
        QVERIFY(StoredSecrets::set(Profiles::passwordAccount(id), u"earlier password"_s));
        const Stored before = stored(id);

        const Result r = signIn(url, mail, pw, registerFirst, true, m_h.fingerprint());
        QVERIFY(!r.ok());
        QVERIFY(r.error);
        QCOMPARE(r.error->kind(), CloudError::Kind::server);
        QCOMPARE(r.error->code(), code);
        QCOMPARE(r.message, r.error->message());
        QCOMPARE(stored(id), before);
        QVERIFY(Profiles::all().isEmpty());
        QVERIFY(m_bed.manager->profiles().isEmpty());
    }

    // Registering makes the account (with the e-mail as typed) and signs in to it.
    void registerMakesTheAccount()
    {
        const QString url = m_h.url(0);
        const Result r =
            signIn(url, u"Boris.New@Example.org"_s, u"a long password"_s, true, false, m_h.fingerprint());
        QVERIFY2(r.ok(), qPrintable(r.message));
        QCOMPARE(r.profile->email, u"boris.new@example.org"_s);
        const QJsonObject account = m_h.account(u"boris.new@example.org"_s);
        QVERIFY(!account.isEmpty());
        QCOMPARE(account.value(u"registeredAs"_s).toString(), u"Boris.New@Example.org"_s);
        QCOMPARE(account.value(u"sessions"_s).toArray().size(), 1);
        QVERIFY(!StoredSecrets::password(*r.profile));
        // The token stored is the one the server knows: a request with it is answered.
        const auto client = CloudClient::create(StoredSecrets::config(*r.profile));
        QVERIFY(QCoro::waitFor(client->fetchCases()).ok());
    }

    // The e-mail goes to the server as typed; the profile, its id, its keychain items and its files use it
    // lower-cased.
    void emailCaseOnlyOnTheWire()
    {
        m_h.session(email);
        m_h.clearRequests();
        const QString url = m_h.url(0);
        const Result r = signIn(url, u"Anna@EXAMPLE.org"_s, QString::fromLatin1(TestServer::password), false,
                                true, m_h.fingerprint());
        QVERIFY2(r.ok(), qPrintable(r.message));
        const QJsonArray requests = m_h.requests();
        QCOMPARE(requests.size(), 1);
        const QJsonObject body =
            QJsonDocument::fromJson(requests.at(0).toObject().value(u"body"_s).toString().toUtf8()).object();
        QCOMPARE(body.value(u"email"_s).toString(), u"Anna@EXAMPLE.org"_s);

        QCOMPARE(*r.profile, (SavedProfile{url, email}));
        QCOMPARE(r.profile->id(), url + u'|' + email);
        QVERIFY(StoredSecrets::get(CloudConfig::sessionAccount(r.profile->id())));
        QCOMPARE(StoredSecrets::password(*r.profile), QString::fromLatin1(TestServer::password));
        QVERIFY(!StoredSecrets::get(CloudConfig::sessionAccount(url + u"|Anna@EXAMPLE.org"_s)));
        QVERIFY(r.profile->file().contains(u"anna_example_org"_s));
    }

    // Signing in again without "remember" forgets the password remembered before; the profile is not doubled.
    void rememberOffForgetsThePassword()
    {
        m_h.session(email);
        const QString url = m_h.url(0);
        QVERIFY(signIn(url, email, QString::fromLatin1(TestServer::password), false, true, m_h.fingerprint())
                    .ok());
        const SavedProfile p{url, email};
        QCOMPARE(StoredSecrets::password(p), QString::fromLatin1(TestServer::password));

        QVERIFY(
            signIn(url, u"ANNA@example.org"_s, QString::fromLatin1(TestServer::password), false, false).ok());
        QVERIFY(!StoredSecrets::password(p));
        QVERIFY(!StoredSecrets::get(Profiles::passwordAccount(p.id())));
        QCOMPARE(Profiles::all(), QList<SavedProfile>{p});
    }

    // Signing in again to a profile whose workspace is open restarts its engine with the new token; the
    // workspace stays the same object. A profile not open is not opened.
    void signInAgainRestartsTheOpenWorkspace()
    {
        const QString url = m_h.url(0);
        const auto first = m_bed.signIn(url, email);
        QVERIFY(first);
        QVERIFY(!m_bed.manager->openWorkspace(first->id()));
        const auto ws = m_bed.open(first->id());
        QTRY_VERIFY_WITH_TIMEOUT(ProfileTestBed::settled(*ws), TestMain::hangGuardMs);
        const std::shared_ptr<CloudClient> before = ws->sync()->client();

        // The session ends on the server; the engine then asks for a sign-in.
        m_h.control("POST", u"/account"_s, {{u"email"_s, email}, {u"endSessions"_s, true}});
        QCoro::waitFor(ws->sync()->sync());
        QCOMPARE(ws->sync()->status().kind(), CloudSync::Status::Kind::needsLogin);

        m_h.clearRequests();
        const Result r = signIn(url, email, QString::fromLatin1(TestServer::password));
        QVERIFY2(r.ok(), qPrintable(r.message));
        QCOMPARE(m_bed.manager->openWorkspace(first->id()), ws);
        QVERIFY(ws->sync()->client());
        QVERIFY(ws->sync()->client() != before);
        QCOMPARE(ws->sync()->client()->cfg().token, StoredSecrets::config(*first).token);
        QVERIFY(m_bed.received(u"GET api/cases"_s)); // a sync at once
        QTRY_VERIFY_WITH_TIMEOUT(ProfileTestBed::settled(*ws), TestMain::hangGuardMs);
    }

    // Last, because the keyring stays locked: when the credential store refuses the session, the sign-in
    // fails with its reason, leaves the saved profiles, the pin and the settings as they were, and ends the
    // session it could not keep.
    void refusedCredentialStoreStoresNothing()
    {
        const QString url = m_h.url(0);
        const auto first = m_bed.signIn(url, email);
        QVERIFY(first);
        // Plain calls: an interface object would read the service's description, whose parsed form Qt D-Bus
        // keeps unfreed to the end.
        const auto secrets = [](const QString &method, const QVariant &arg) {
            QDBusMessage m =
                QDBusMessage::createMethodCall(u"org.freedesktop.secrets"_s, u"/org/freedesktop/secrets"_s,
                                               u"org.freedesktop.Secret.Service"_s, method);
            m << arg;
            return QDBusConnection::sessionBus().call(m);
        };
        const QDBusReply<QDBusObjectPath> collection = secrets(u"ReadAlias"_s, u"default"_s);
        QVERIFY2(collection.isValid(), qPrintable(collection.error().message()));
        const QDBusMessage locked =
            secrets(u"Lock"_s, QVariant::fromValue(QList<QDBusObjectPath>{collection.value()}));
        QVERIFY2(locked.type() == QDBusMessage::ReplyMessage, qPrintable(locked.errorMessage()));

        const QByteArray settings = fileBytes(Settings::app().filePath());
        const int sessionsBefore = int(m_h.account(email).value(u"sessions"_s).toArray().size());
        m_h.clearRequests();
        const Result r = signIn(url, email, QString::fromLatin1(TestServer::password));
        QVERIFY(!r.ok());
        QVERIFY(!r.error);
        QVERIFY(!r.message.isEmpty());
        QCOMPARE(fileBytes(Settings::app().filePath()), settings);
        QCOMPARE(Profiles::all(), QList<SavedProfile>{*first});
        QCOMPARE(m_h.requestLines(), (QStringList{u"POST api/login"_s, u"POST api/logout"_s}));
        QCOMPARE(int(m_h.account(email).value(u"sessions"_s).toArray().size()), sessionsBefore);
    }
};

PELLANOR_TEST_MAIN(tst_ProfileActionsSignIn)
#include "tst_ProfileActionsSignIn.moc"
