#include "TestMain.h"
#include "TestServer.h"

#include "CertificatePin.h"
#include "CloudClient.h"
#include "L10n.h"
#include "TrustCheck.h"

#include <QCoroTask>
#include <QNetworkReply>
#include <QTest>

#include <map>

using namespace Qt::Literals::StringLiterals;

// The failure's text for a test message; QVERIFY2 evaluates it also when the result is fine.
template <typename R> static QByteArray why(const R &r)
{
    return r.ok() ? QByteArray() : r.error().message().toUtf8();
}

// Every connection's certificate check, over real TLS against the test server: fingerprints as the pins are
// written, a pin that matches, a key that changed, system trust with a test authority, and no silent trust
// of a server seen for the first time.
class tst_CertificatePinning : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    QHash<QString, TestServer::Certificate> m_certs;
    std::map<QString, std::unique_ptr<TestServer>> m_servers;

    // One server per certificate for the whole run, started when first needed and reset for each use.
    TestServer *serverWith(const QString &name)
    {
        auto &srv = m_servers[name];
        if (!srv) {
            srv = std::make_unique<TestServer>();
            if (!srv->start(cert(name)))
                return nullptr;
        }
        srv->reset();
        return srv.get();
    }

    const TestServer::Certificate &cert(const QString &name) const { return m_certs.find(name).value(); }

    QList<QSslCertificate> authority(const QString &folder) const
    {
        return TestServer::load(m_dir.filePath(folder) + u"/ca.crt"_s);
    }

    static CloudResult<QByteArray> get(const std::shared_ptr<CloudClient> &client,
                                       const QString &path = u"api/downloads"_s)
    {
        return QCoro::waitFor(client->request(u"GET"_s, path, std::nullopt, true, false));
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        struct Made
        {
            const char *name, *kind, *key, *folder;
        };
        const Made made[] = {{"rsa", "self", "rsa", "self"},  {"ec", "self", "ec", "self"},
                             {"rsa2", "self", "rsa", "self"}, {"ca-rsa", "ca", "rsa", "ca1"},
                             {"ca-ec", "ca", "ec", "ca1"},    {"other-ca", "ca", "rsa", "ca2"}};
        for (const Made &m : made) {
            const auto c =
                TestServer::makeCertificate(m_dir.filePath(QLatin1String(m.folder)), QLatin1String(m.kind),
                                            QLatin1String(m.key), QLatin1String(m.name));
            QVERIFY2(c, m.name);
            m_certs.insert(QLatin1String(m.name), *c);
        }
    }

    // The fingerprints agree with openssl's (make-cert.sh fp): the certificate's DER, and the key as PKCS #1
    // for RSA and as the uncompressed point for EC.
    void fingerprints_data()
    {
        QTest::addColumn<QString>("name");
        for (const char *n : {"rsa", "ec", "ca-rsa", "ca-ec"})
            QTest::newRow(n) << QString::fromLatin1(n);
    }
    void fingerprints()
    {
        QFETCH(QString, name);
        const auto &c = cert(name);
        const CertificatePin pin(TestServer::load(c.leaf).value(0));
        QCOMPARE(pin.certificateFingerprint(), c.certFingerprint);
        QVERIFY(!c.keyFingerprint.isEmpty());
        QCOMPARE(pin.keyFingerprint(), std::optional<QString>(c.keyFingerprint));
        QCOMPARE(pin.observed(), c.keyFingerprint);
        QCOMPARE(pin.certificateFingerprint().size(), 64);
    }

    // The system's part of the decision: a chain to a trusted authority that names the host.
    void evaluation_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("authorities"); // folder of the trusted ca.crt; empty: the system's own
        QTest::addColumn<QString>("host");
        QTest::addColumn<bool>("trusted");
        QTest::newRow("authority trusted, IPv4") << u"ca-rsa"_s << u"ca1"_s << u"127.0.0.1"_s << true;
        QTest::newRow("authority trusted, name") << u"ca-ec"_s << u"ca1"_s << u"localhost"_s << true;
        QTest::newRow("authority trusted, IPv6") << u"ca-rsa"_s << u"ca1"_s << u"::1"_s << true;
        QTest::newRow("host not named") << u"ca-rsa"_s << u"ca1"_s << u"example.org"_s << false;
        QTest::newRow("other address") << u"ca-rsa"_s << u"ca1"_s << u"127.0.0.2"_s << false;
        QTest::newRow("another authority") << u"other-ca"_s << u"ca1"_s << u"127.0.0.1"_s << false;
        QTest::newRow("system does not know it") << u"ca-rsa"_s << QString() << u"127.0.0.1"_s << false;
        QTest::newRow("self-signed") << u"rsa"_s << QString() << u"127.0.0.1"_s << false;
        QTest::newRow("self-signed, authorities of a test")
            << u"rsa"_s << u"ca1"_s << u"127.0.0.1"_s << false;
    }
    void evaluation()
    {
        QFETCH(QString, name);
        QFETCH(QString, authorities);
        QFETCH(QString, host);
        QFETCH(bool, trusted);
        const TrustCheck trust =
            authorities.isEmpty() ? TrustCheck() : TrustCheck::withAuthorities(authority(authorities));
        QCOMPARE(trust.evaluate(TestServer::load(cert(name).crt), host), trusted);
    }

    void connection_data()
    {
        QTest::addColumn<QString>("server");      // the certificate the server presents
        QTest::addColumn<QString>("pin");         // "key:NAME", "cert:NAME", "pretty:NAME" or empty
        QTest::addColumn<QString>("authorities"); // folder of a trusted test authority; empty: the system's
        QTest::addColumn<int>("outcome");         // -1 accepted, else the CloudError kind

        const int ok = -1;
        const int changed = int(CloudError::Kind::certChanged);
        const int untrusted = int(CloudError::Kind::certUntrusted);
        QTest::newRow("self-signed RSA, no pin: not trusted on sight")
            << u"rsa"_s << QString() << QString() << untrusted;
        QTest::newRow("self-signed EC, no pin") << u"ec"_s << QString() << QString() << untrusted;
        QTest::newRow("pinned key, RSA") << u"rsa"_s << u"key:rsa"_s << QString() << ok;
        QTest::newRow("pinned key, EC") << u"ec"_s << u"key:ec"_s << QString() << ok;
        QTest::newRow("pinned certificate, although the key could be pinned")
            << u"rsa"_s << u"cert:rsa"_s << QString() << ok;
        QTest::newRow("pin stored in lower case with colons") << u"ec"_s << u"pretty:ec"_s << QString() << ok;
        QTest::newRow("key changed, not trusted") << u"rsa2"_s << u"key:rsa"_s << QString() << changed;
        QTest::newRow("EC key where RSA was pinned") << u"ec"_s << u"key:rsa"_s << QString() << changed;
        QTest::newRow("authority-signed, trusted, no pin") << u"ca-rsa"_s << QString() << u"ca1"_s << ok;
        QTest::newRow("authority-signed EC, trusted, no pin") << u"ca-ec"_s << QString() << u"ca1"_s << ok;
        QTest::newRow("trusted server whose key changed") << u"ca-ec"_s << u"key:ca-rsa"_s << u"ca1"_s << ok;
        QTest::newRow("authority-signed, authority unknown")
            << u"ca-rsa"_s << QString() << QString() << untrusted;
        QTest::newRow("authority-signed, other authority, pinned elsewhere")
            << u"other-ca"_s << u"key:ca-rsa"_s << u"ca1"_s << changed;
        QTest::newRow("pinned, and trusted as well") << u"ca-rsa"_s << u"key:ca-rsa"_s << u"ca1"_s << ok;
    }
    void connection()
    {
        QFETCH(QString, server);
        QFETCH(QString, pin);
        QFETCH(QString, authorities);
        QFETCH(int, outcome);

        TestServer *server_ = serverWith(server);
        QVERIFY(server_);
        TestServer &srv = *server_;
        QString stored;
        if (!pin.isEmpty()) {
            const auto &c = cert(pin.section(u':', 1));
            const QString kind = pin.section(u':', 0, 0);
            stored = kind == "cert"_L1 ? c.certFingerprint : c.keyFingerprint;
            if (kind == "pretty"_L1)
                stored = CloudConfig::pretty(stored).toLower();
        }
        const TrustCheck trust =
            authorities.isEmpty() ? TrustCheck() : TrustCheck::withAuthorities(authority(authorities));
        auto client = CloudClient::create(CloudConfig{srv.url(), u"a@b.c"_s, QString(), stored}, trust);
        QCOMPARE(client->observedFingerprint(), std::nullopt);

        const auto r = get(client);
        // What the client saw is recorded in any case: the key's fingerprint of the server's leaf.
        QCOMPARE(client->observedFingerprint(), std::optional<QString>(cert(server).keyFingerprint));
        QCOMPARE(client->observedCertificateFingerprint(),
                 std::optional<QString>(cert(server).certFingerprint));
        const QJsonObject stats = srv.stats();
        if (outcome == -1) {
            QVERIFY2(r.ok(), why(r).constData());
            QVERIFY(r.value().contains("linux"));
            QVERIFY(!client->certMismatch());
            QCOMPARE(stats.value("requests"_L1).toInt(), 1);
            return;
        }
        QVERIFY(!r.ok());
        QCOMPARE(int(r.error().kind()), outcome);
        QCOMPARE(client->certMismatch(), outcome == int(CloudError::Kind::certChanged));
        // Refused before anything was sent.
        QCOMPARE(stats.value("requests"_L1).toInt(), 0);
        if (outcome == int(CloudError::Kind::certUntrusted)) {
            QCOMPARE(r.error().fingerprint(), cert(server).keyFingerprint);
            QCOMPARE(r.error().certificateFingerprint(), cert(server).certFingerprint);
            QVERIFY(!r.error().message().isEmpty());
        } else {
            QCOMPARE(r.error().message(), L(u"cloud.err.cert"_s));
        }
    }

    // The fingerprint shown for an untrusted server becomes the pin once the user confirms it.
    void confirmedFingerprintIsThePin()
    {
        TestServer srv;
        QVERIFY(srv.start(cert(u"ec"_s)));
        auto first = CloudClient::create(CloudConfig{srv.url(), u"a@b.c"_s, QString(), QString()});
        const auto refused = get(first);
        QVERIFY(!refused.ok());
        QCOMPARE(refused.error().kind(), CloudError::Kind::certUntrusted);
        auto confirmed = CloudClient::create(CloudConfig{srv.url(), u"a@b.c"_s, QString(),
                                                         CloudConfig::pretty(refused.error().fingerprint())});
        QVERIFY(get(confirmed).ok());
        QCOMPARE(srv.stats().value("requests"_L1).toInt(), 1);
    }

    // One check per connection: the session keeps its connection for later requests.
    void oneCheckPerConnection()
    {
        TestServer srv;
        QVERIFY(srv.start(cert(u"rsa"_s)));
        auto client =
            CloudClient::create(CloudConfig{srv.url(), u"a@b.c"_s, QString(), cert(u"rsa"_s).keyFingerprint});
        for (int i = 0; i < 3; ++i)
            QVERIFY(get(client).ok());
        const QJsonArray log = srv.requests();
        QCOMPARE(log.size(), 3);
        for (const QJsonValue &entry : log)
            QCOMPARE(entry["connection"_L1], log.first()["connection"_L1]);
    }

    // Once a pin was refused, every later failure of that client reads as a changed certificate: a refused
    // connection, and a time-out on a server that presents the pinned certificate again.
    void mismatchStaysForLaterFailures()
    {
        TestServer srv;
        QVERIFY(srv.start(cert(u"rsa2"_s)));
        const int port = srv.port();
        auto client =
            CloudClient::create(CloudConfig{srv.url(), u"a@b.c"_s, QString(), cert(u"rsa"_s).keyFingerprint});
        client->setTimeout(std::chrono::milliseconds(1500));
        QCOMPARE(get(client).error().kind(), CloudError::Kind::certChanged);
        QVERIFY(client->certMismatch());

        srv.stop();
        const auto refused = get(client);
        QCOMPARE(refused.error().kind(), CloudError::Kind::certChanged);

        QVERIFY(srv.start(cert(u"rsa"_s), {}, port));
        QVERIFY(get(client).ok()); // the pinned server again: a success stays a success
        // Held until the rules are cleared: only the client's timer ends these requests.
        QVERIFY(srv.rule(QJsonObject{{"hold"_L1, "stuck"_L1}, {"path"_L1, "api/downloads"_L1}}));
        const auto late = get(client);
        QCOMPARE(late.error().kind(), CloudError::Kind::certChanged);
        QVERIFY(client->certMismatch());

        // A client without the flag reports the same time-out as what it is.
        auto fresh =
            CloudClient::create(CloudConfig{srv.url(), u"a@b.c"_s, QString(), cert(u"rsa"_s).keyFingerprint});
        fresh->setTimeout(std::chrono::milliseconds(1500));
        const auto timeout = get(fresh);
        QCOMPARE(timeout.error().kind(), CloudError::Kind::transport);
        QCOMPARE(timeout.error().networkError(), QNetworkReply::TimeoutError);
        srv.clearRules();
    }

    // A new connection whose certificate draws the same complaints as the pinned one (both signed by an
    // authority the system does not know) is judged by its own certificate, not let through on the earlier
    // acceptance.
    void sameComplaintsAboutAnotherCertificate()
    {
        TestServer srv;
        QVERIFY(srv.start(cert(u"ca-rsa"_s)));
        const int port = srv.port();
        auto client = CloudClient::create(
            CloudConfig{srv.url(), u"a@b.c"_s, QString(), cert(u"ca-rsa"_s).keyFingerprint});
        QVERIFY(get(client).ok());
        srv.stop();
        QVERIFY(srv.start(cert(u"ca-ec"_s), {}, port));
        const auto r = get(client);
        QVERIFY(!r.ok());
        QCOMPARE(r.error().kind(), CloudError::Kind::certChanged);
        QCOMPARE(client->observedFingerprint(), std::optional<QString>(cert(u"ca-ec"_s).keyFingerprint));
        QCOMPARE(srv.stats().value("requests"_L1).toInt(), 0);
    }

    void plainLoopbackHasNoFingerprint()
    {
        TestServer srv;
        QVERIFY(srv.start(std::nullopt));
        auto client = CloudClient::create(CloudConfig{srv.url(), u"a@b.c"_s, QString(), QString()});
        QVERIFY(get(client).ok());
        QCOMPARE(client->observedFingerprint(), std::nullopt);
    }
};

PELLANOR_TEST_MAIN(tst_CertificatePinning)
#include "tst_CertificatePinning.moc"
