/*
 * Runs a Python server as a child process, learns its port from the first line it prints and
 * steers it with small JSON requests. makeCertificate() supplies the files that start() passes on;
 * start() also sets the scheme, the port and the accepted certificate, which url() and control()
 * rely on, so it has to succeed before either is used. The calls that set rules, list requests or
 * make accounts all go through control(), which blocks the caller in an event loop of its own
 * until the answer is in or time runs out.
 */
#pragma once

// The TLS test server of tests/server, run on 127.0.0.1 for one test, with certificates made by its
// make-cert.sh into a temporary folder. The test talks to its control endpoint through a plain
// QNetworkAccessManager that accepts exactly the certificate the server was given.

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QTemporaryDir>
#include <QTimer>

#include <memory>

// One object can serve several runs in turn: start() ends the previous server first, and the
// destructor ends the last.
class CloudTestServer
{
public:
    // Mostly paths, not contents, so the folder must still exist when start() is called with it.
    struct Certificate
    {
        QString crt; // the certificate the server presents (with its authority's after it, for "ca")
        QString key;
        QString leaf;      // the leaf alone
        QString authority; // ca.crt, for "ca"
        QString certFingerprint;
        QString keyFingerprint;
    };

    static QString dir() { return QStringLiteral(PELLANOR_TEST_SERVER_DIR); }

    // `kind` "self" or "ca", `keyType` "rsa" or "ec". Certificates of kind "ca" made into one folder share
    // one authority.
    static std::optional<Certificate> makeCertificate(const QString &folder, const QString &kind,
                                                      const QString &keyType, const QString &name)
    {
        // One QProcess is used for two runs of the script, first to make the files and then to
        // print the fingerprints. The second start is possible only because the first run is known
        // to have finished.
        QProcess p;
        p.start(QStringLiteral("bash"), {dir() + QStringLiteral("/make-cert.sh"), kind, folder,
                                         QStringLiteral("-k"), keyType, QStringLiteral("-n"), name});
        // False from waitForFinished() covers both a shell that could not be started and a run
        // longer than a minute; the exit code then tells whether the script itself failed.
        if (!p.waitForFinished(60000) || p.exitCode() != 0)
            return std::nullopt;
        Certificate c;
        c.leaf = folder + u'/' + name + QStringLiteral(".crt");
        c.key = folder + u'/' + name + QStringLiteral(".key");
        // With the folder /tmp/x and the name srv, kind "ca" presents /tmp/x/srv-chain.crt while
        // the leaf is /tmp/x/srv.crt; for "self" both are /tmp/x/srv.crt.
        c.crt = kind == QLatin1String("ca") ? folder + u'/' + name + QStringLiteral("-chain.crt") : c.leaf;
        if (kind == QLatin1String("ca"))
            c.authority = folder + QStringLiteral("/ca.crt");
        p.start(QStringLiteral("bash"),
                {dir() + QStringLiteral("/make-cert.sh"), QStringLiteral("fp"), c.leaf});
        if (!p.waitForFinished(60000) || p.exitCode() != 0)
            return std::nullopt;
        // A line "CERT ab12" gives "ab12": five characters are cut for CERT and four for KEY, then
        // blanks and line ends. Other lines are ignored.
        for (const QByteArray &line : p.readAllStandardOutput().split('\n')) {
            if (line.startsWith("CERT "))
                c.certFingerprint = QString::fromLatin1(line.mid(5).trimmed());
            else if (line.startsWith("KEY "))
                c.keyFingerprint = QString::fromLatin1(line.mid(4).trimmed());
        }
        // A missing certificate fingerprint counts as failure; a missing key fingerprint merely
        // stays empty.
        return c.certFingerprint.isEmpty() ? std::nullopt : std::optional<Certificate>(c);
    }

    static QList<QSslCertificate> load(const QString &path)
    {
        return QSslCertificate::fromPath(path, QSsl::Pem);
    }

    ~CloudTestServer() { stop(); }

    // With a certificate over TLS, without one over plain HTTP.
    bool start(const std::optional<Certificate> &cert, QStringList extra = {}, int port = 0)
    {
        stop();
        QStringList args{dir() + QStringLiteral("/pellanor_test_server.py"),
                         QStringLiteral("--watch-stdin"),
                         QStringLiteral("--lifetime"),
                         QStringLiteral("900"),
                         QStringLiteral("--port"),
                         QString::number(port)};
        if (cert) {
            args << QStringLiteral("--cert") << cert->crt << QStringLiteral("--key") << cert->key;
            // The leaf and not the chain file, since control() compares it with the first
            // certificate the server shows. If the file holds none, value(0) gives a null
            // certificate, which matches no server.
            m_accepted = load(cert->leaf).value(0);
        } else {
            args << QStringLiteral("--plain");
            m_accepted = QSslCertificate();
        }
        m_tls = cert.has_value();
        m_process = std::make_unique<QProcess>();
        // Keeps error output out of the stream whose first line is read for the port.
        m_process->setProcessChannelMode(QProcess::SeparateChannels);
        m_process->start(QStringLiteral("python3"), args + extra);
        // Generous: a loaded machine may take long to start an interpreter; nothing waits for it otherwise.
        if (!m_process->waitForStarted(60000))
            return false;
        // Waits for a whole line, as output may come in pieces. It ends early when the process
        // exits or stays silent for a minute, and the check for PORT then fails.
        while (!m_process->canReadLine() && m_process->waitForReadyRead(60000)) {
        }
        const QByteArray line = m_process->readLine().trimmed();
        if (!line.startsWith("PORT "))
            return false;
        // "PORT 40123" gives 40123. Text that is no number gives 0, which is reported as failure.
        m_port = line.mid(5).toInt();
        return m_port > 0;
    }

    void stop()
    {
        // Makes it harmless to call before the first start and more than once.
        if (!m_process)
            return;
        if (m_process->state() != QProcess::NotRunning) {
            m_process->terminate();
            // The server gets ten seconds to end by itself before it is killed; after that there
            // is a short wait, so the process object is not destroyed while its child is still
            // running.
            if (!m_process->waitForFinished(10000)) {
                m_process->kill();
                m_process->waitForFinished(5000);
            }
        }
        m_process.reset();
    }

    int port() const { return m_port; }
    // The host can be changed to reach the same server under another name; scheme and port stay
    // those of the last start().
    QString url(const QString &host = QStringLiteral("127.0.0.1")) const
    {
        return (m_tls ? QStringLiteral("https://") : QStringLiteral("http://")) + host + u':' +
               QString::number(m_port);
    }

    // One control request; the answer's JSON object (empty on failure).
    QJsonObject control(const QByteArray &method, const QString &path, const QJsonObject &body = {})
    {
        QNetworkRequest req(QUrl(url() + path));
        req.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray("application/json"));
        // A POST carries a body even when there is nothing to say, so clearRules() sends "{}";
        // other methods with an empty object send none.
        const QByteArray data = body.isEmpty() && method != "POST"
                                    ? QByteArray()
                                    : QJsonDocument(body).toJson(QJsonDocument::Compact);
        QNetworkReply *reply = data.isEmpty() ? m_nam.sendCustomRequest(req, method)
                                              : m_nam.sendCustomRequest(req, method, data);
        // A copy, so the handler works with the certificate this request was made for.
        const QSslCertificate accepted = m_accepted;
        QObject::connect(reply, &QNetworkReply::sslErrors, reply,
                         [reply, accepted](const QList<QSslError> &e) {
                             const auto chain = reply->sslConfiguration().peerCertificateChain();
                             // Errors are ignored only for the expected leaf. With any other
                             // certificate the request fails in the usual way and the answer comes
                             // back empty.
                             if (!chain.isEmpty() && chain.first() == accepted)
                                 reply->ignoreSslErrors(e);
                         });
        QEventLoop loop;
        QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        // Ends the wait after 30 seconds if no answer comes. The loop is the timer's context
        // object, so a timer still pending when the loop is gone does nothing.
        QTimer::singleShot(30000, &loop, &QEventLoop::quit);
        loop.exec();
        // A missing or broken answer parses to an empty object, so callers see one kind of
        // failure. The HTTP status is not looked at.
        const QJsonObject answer = QJsonDocument::fromJson(reply->readAll()).object();
        reply->deleteLater();
        return answer;
    }

    // Sets settings or adds a fault rule.
    bool rule(const QJsonObject &body)
    {
        // Success means any non-empty object, so an answer of "{}" counts as failure too.
        return control("POST", QStringLiteral("/_control"), body).isEmpty() == false;
    }
    void clearRules() { control("POST", QStringLiteral("/_control/clear"), QJsonObject{}); }
    void resetAll() { control("POST", QStringLiteral("/_control/reset"), QJsonObject{}); }
    QJsonArray requests()
    {
        // A failed request also ends in an empty array, so an empty result alone does not prove
        // that the server was asked nothing.
        return control("GET", QStringLiteral("/_control/requests"))
            .value(QLatin1String("requests"))
            .toArray();
    }
    void clearRequests() { control("DELETE", QStringLiteral("/_control/requests")); }
    QJsonObject stats()
    {
        return control("GET", QStringLiteral("/_control")).value(QLatin1String("stats")).toObject();
    }
    QJsonObject state() { return control("GET", QStringLiteral("/_control/state")); }

    // Makes an account and answers a session token of it.
    QString account(const QString &email, const QString &password, const QJsonObject &more = {})
    {
        QJsonObject body = more;
        // Inserted after the extra fields, so the two arguments win over entries of the same name
        // in `more`. A failure shows as an empty token.
        body.insert(QStringLiteral("email"), email);
        body.insert(QStringLiteral("password"), password);
        return control("POST", QStringLiteral("/_control/account"), body)
            .value(QLatin1String("token"))
            .toString();
    }

private:
    std::unique_ptr<QProcess> m_process;
    QNetworkAccessManager m_nam;
    // Null while the server speaks plain HTTP, where it is not needed.
    QSslCertificate m_accepted;
    int m_port = 0;
    bool m_tls = true;
};
