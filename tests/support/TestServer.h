#pragma once

#include "CourtCase.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QNetworkAccessManager>
#include <QProcess>
#include <QSslCertificate>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>
#include <optional>

// The TLS test server of tests/server, run on 127.0.0.1 for one test (or several, each its own), and its
// control interface: settings and fault rules, requests held until the test releases them (races held open
// without timing), the request log, the server's clock, accounts and their data. Certificates are made at
// test time by make-cert.sh; control requests accept exactly the certificate the server was given.
class TestServer
{
public:
    struct Certificate
    {
        QString crt; // the certificate the server presents (with its authority's after it, for "ca")
        QString key;
        QString leaf;      // the leaf alone
        QString authority; // ca.crt, for "ca"
        QString certFingerprint;
        QString keyFingerprint;
    };

    // The password of the accounts session() makes.
    static constexpr const char *password = "correct horse battery";

    static QString dir(); // tests/server
    // `kind` "self" or "ca", `keyType` "rsa" or "ec". Certificates of kind "ca" made into one folder share
    // one authority.
    static std::optional<Certificate> makeCertificate(const QString &folder, const QString &kind,
                                                      const QString &keyType, const QString &name);
    static QList<QSslCertificate> load(const QString &path);

    TestServer() = default;
    ~TestServer();
    TestServer(const TestServer &) = delete;
    TestServer &operator=(const TestServer &) = delete;

    // With a certificate over TLS, without one over plain HTTP; `extra` arguments go to the server.
    bool start(const std::optional<Certificate> &cert, const QStringList &extra = {}, int port = 0);
    // Over TLS on a self-signed certificate made for this server; false, with the reason in *why, when a step
    // failed.
    bool start(QString *why, const QString &keyType = QStringLiteral("rsa"));
    void stop();

    int port() const { return m_port; }
    QString url(const QString &host = QStringLiteral("127.0.0.1")) const;
    // The address of computer n (0, 1, …): the same server, written differently, so profiles of one account
    // each keep their own case file, task file and queue, as two machines would.
    QString url(int computer) const;
    // The certificate start(why) made, and its SHA-256 fingerprint as a sign-in pins it.
    const std::optional<Certificate> &certificate() const { return m_made; }
    QString fingerprint() const { return m_made ? m_made->certFingerprint : QString(); }

    // One control request to /_control + `sub`; the answer's JSON object (empty on failure).
    QJsonObject control(const QByteArray &method, const QString &sub = QString(),
                        const QJsonObject &body = {});

    // Sets settings and/or adds a fault rule, e.g. {"path": "api/cases", "error": "server_error"} or
    // {"clockOffset": seconds}.
    bool rule(const QJsonObject &body);
    void clearRules(); // every fault rule; data and settings stay
    void reset();      // back to the start: no accounts, data, rules, log; settings from the command line
    // The test starts over: the storage root and the settings emptied (TestHome::clear), an empty task file
    // (none to copy from), and the server reset.
    void clean();

    // The next `times` requests "METHOD path…" wait at the server under `name` until release(name);
    // waitHeld() returns once `count` of them are waiting.
    void hold(const QString &name, const QString &method, const QString &path, int times = 1);
    bool waitHeld(const QString &name, int count = 1);
    void release(const QString &name);

    QJsonArray requests();
    void clearRequests();
    // "METHOD path" of every logged request, in order; `prefix` keeps only the paths that start with it.
    QStringList requestLines(const QString &prefix = QString());
    QJsonObject stats();
    QJsonObject state();

    // A new session's token of the account (made on first use; `more` seeds or changes it).
    QString session(const QString &email, const QString &accountPassword = QString::fromLatin1(password),
                    const QJsonObject &more = {});
    // The account as the server keeps it, and its cases decoded as the client would.
    QJsonObject account(const QString &email);
    QList<CourtCase> serverCases(const QString &email);

private:
    std::unique_ptr<QProcess> m_process;
    std::unique_ptr<QTemporaryDir> m_certDir;
    std::optional<Certificate> m_made;
    QNetworkAccessManager m_nam;
    QSslCertificate m_accepted;
    int m_port = 0;
    bool m_tls = true;
};
