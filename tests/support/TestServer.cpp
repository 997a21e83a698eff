/*
 * Runs a Python server as a child process and steers it over HTTP. start() launches the script and
 * learns its port from the first line printed; after that nearly every helper is a JSON command
 * sent through control(), which waits in a nested event loop, so timers and sockets of the test
 * keep working during a call. Commands need a successful start(), because their URL is built from
 * the port it read.
 */
#include "TestServer.h"

#include "EndProcess.h"
#include "RecordCoder.h"
#include "TaskStore.h"
#include "TestHome.h"
#include "TestMain.h"

#include <QEventLoop>
#include <QFile>
#include <QJsonDocument>
#include <QNetworkReply>
#include <QSslConfiguration>
#include <QTimer>

using namespace Qt::Literals::StringLiterals;

QString TestServer::dir()
{
    return QStringLiteral(PELLANOR_TEST_SERVER_DIR);
}

// Runs make-cert.sh twice: first to create the files in the folder, then with "fp" to print the
// fingerprints of the leaf. A failed run or a missing certificate fingerprint gives nullopt; a
// missing key fingerprint is left empty.
std::optional<TestServer::Certificate> TestServer::makeCertificate(const QString &folder, const QString &kind,
                                                                   const QString &keyType,
                                                                   const QString &name)
{
    QProcess p;
    p.start(u"bash"_s, {dir() + u"/make-cert.sh"_s, kind, folder, u"-k"_s, keyType, u"-n"_s, name});
    if (!p.waitForFinished(TestMain::hangGuardMs) || p.exitCode() != 0)
        return std::nullopt;
    Certificate c;
    c.leaf = folder + u'/' + name + u".crt"_s;
    c.key = folder + u'/' + name + u".key"_s;
    // For "ca" the server is given the chain file, while leaf still names the single certificate
    // that start() remembers for comparison.
    c.crt = kind == "ca"_L1 ? folder + u'/' + name + u"-chain.crt"_s : c.leaf;
    if (kind == "ca"_L1)
        c.authority = folder + u"/ca.crt"_s;
    p.start(u"bash"_s, {dir() + u"/make-cert.sh"_s, u"fp"_s, c.leaf});
    if (!p.waitForFinished(TestMain::hangGuardMs) || p.exitCode() != 0)
        return std::nullopt;
    for (const QByteArray &line : p.readAllStandardOutput().split('\n')) {
        // "CERT ab12" gives "ab12": 5 and 4 are the lengths of the prefixes with their space.
        // Other lines are skipped.
        if (line.startsWith("CERT "))
            c.certFingerprint = QString::fromLatin1(line.mid(5).trimmed());
        else if (line.startsWith("KEY "))
            c.keyFingerprint = QString::fromLatin1(line.mid(4).trimmed());
    }
    return c.certFingerprint.isEmpty() ? std::nullopt : std::optional<Certificate>(c);
}

QList<QSslCertificate> TestServer::load(const QString &path)
{
    return QSslCertificate::fromPath(path, QSsl::Pem);
}

TestServer::~TestServer()
{
    stop();
}

// Serves TLS when given a certificate and plain HTTP otherwise. An earlier server is stopped
// first, and the result is true only once the new one has reported a port above 0.
bool TestServer::start(const std::optional<Certificate> &cert, const QStringList &extra, int port)
{
    stop();
    QStringList args{dir() + u"/pellanor_test_server.py"_s,
                     u"--watch-stdin"_s,
                     u"--lifetime"_s,
                     u"900"_s,
                     u"--port"_s,
                     QString::number(port)};
    if (cert) {
        args << u"--cert"_s << cert->crt << u"--key"_s << cert->key;
        // The leaf is kept because control() compares it with the first certificate of the peer's
        // chain. value(0) gives a null certificate when the file holds none.
        m_accepted = load(cert->leaf).value(0);
    } else {
        args << u"--plain"_s;
        m_accepted = QSslCertificate();
    }
    m_tls = cert.has_value();
    m_process = std::make_unique<QProcess>();
    // Error output is kept apart so that it cannot mix with the port line and can be quoted when
    // the start fails.
    m_process->setProcessChannelMode(QProcess::SeparateChannels);
    m_process->start(u"python3"_s, args + extra);
    // Generous: a loaded machine may take long to start an interpreter; nothing waits for it otherwise.
    if (!m_process->waitForStarted(TestMain::hangGuardMs))
        return false;
    // One read may bring only part of the line, so this repeats until a whole one is there, the
    // output ends or a wait runs out.
    while (!m_process->canReadLine() && m_process->waitForReadyRead(TestMain::hangGuardMs)) {
    }
    const QByteArray line = m_process->readLine().trimmed();
    // "PORT 43121" gives 43121; anything else gives 0 and a failed start. m_process stays set in
    // that case, for its error output and for the next stop().
    m_port = line.startsWith("PORT ") ? line.mid(5).toInt() : 0;
    return m_port > 0;
}

// Makes a new certificate for each call and starts with it. On failure the reason goes to why,
// which may be null.
bool TestServer::start(QString *why, const QString &keyType)
{
    const auto fail = [why](const QString &text) {
        if (why)
            *why = text;
        return false;
    };
    // Replacing the folder deletes the previous one with its files, so paths from an earlier
    // m_made no longer lead anywhere.
    m_certDir = std::make_unique<QTemporaryDir>();
    if (!m_certDir->isValid())
        return fail(u"no folder for the server certificate"_s);
    m_made = makeCertificate(m_certDir->path(), u"self"_s, keyType, u"server"_s);
    if (!m_made)
        return fail(u"could not make the server certificate"_s);
    if (!start(m_made))
        return fail(u"the test server did not start: "_s +
                    (m_process ? QString::fromUtf8(m_process->readAllStandardError()) : QString()));
    return true;
}

void TestServer::stop()
{
    if (!m_process)
        return;
    // Ended before the reset, since destroying a QProcess whose program still runs kills it
    // without a chance to tidy up.
    endProcess(*m_process);
    m_process.reset();
}

QString TestServer::url(const QString &host) const
{
    return (m_tls ? u"https://"_s : u"http://"_s) + host + u':' + QString::number(m_port);
}

QString TestServer::url(int computer) const
{
    // The number becomes that many trailing slashes: 0 adds none and 2 adds "//", so different
    // computers get different URL texts for the same server.
    return url() + QString(computer, u'/');
}

// Sends one command and returns the JSON object in the answer. An HTTP error only logs a warning
// and its body is still parsed; a body that is not a JSON object gives an empty one.
QJsonObject TestServer::control(const QByteArray &method, const QString &sub, const QJsonObject &body)
{
    QNetworkRequest req(QUrl(url() + u"/_control"_s + sub));
    req.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray("application/json"));
    // The body travels only with POST; for other methods it is ignored.
    QNetworkReply *reply =
        method == "POST"
            ? m_nam.sendCustomRequest(req, method, QJsonDocument(body).toJson(QJsonDocument::Compact))
            : m_nam.sendCustomRequest(req, method);
    // TLS errors are ignored only when the peer shows exactly the certificate start() loaded; with
    // another one the request fails.
    const QSslCertificate accepted = m_accepted;
    QObject::connect(reply, &QNetworkReply::sslErrors, reply, [reply, accepted](const QList<QSslError> &e) {
        const auto chain = reply->sslConfiguration().peerCertificateChain();
        if (!chain.isEmpty() && chain.first() == accepted)
            reply->ignoreSslErrors(e);
    });
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // Longer than the server's own longest wait (waitHeld's 60 s), so its answer is always read.
    QTimer::singleShot(TestMain::hangGuardMs, &loop, &QEventLoop::quit);
    loop.exec();
    const QJsonObject answer = QJsonDocument::fromJson(reply->readAll()).object();
    if (reply->error() != QNetworkReply::NoError)
        qWarning("control %s %s: %s", method.constData(), qPrintable(sub), qPrintable(reply->errorString()));
    reply->deleteLater();
    return answer;
}

bool TestServer::rule(const QJsonObject &body)
{
    // Success means a non-empty JSON object came back.
    return !control("POST", QString(), body).isEmpty();
}

void TestServer::clearRules()
{
    control("POST", u"/clear"_s);
}

void TestServer::reset()
{
    control("POST", u"/reset"_s);
}

void TestServer::clean()
{
    // The local files are cleared before the empty task list is written, because clear() would
    // remove it with the rest of the storage root.
    TestHome::clear();
    TestHome::put(TaskStore::defaultFile, "[]");
    reset();
}

void TestServer::hold(const QString &name, const QString &method, const QString &path, int times)
{
    // A hold is a rule with a name, by which waitHeld() and release() refer to it later.
    rule({{u"hold"_s, name}, {u"method"_s, method}, {u"path"_s, path}, {u"times"_s, times}});
}

bool TestServer::waitHeld(const QString &name, int count)
{
    // The server gets its limit in seconds, below control()'s own. An answer without "ok" counts
    // as false.
    return control("POST", u"/hold/wait"_s, {{u"hold"_s, name}, {u"count"_s, count}, {u"timeout"_s, 60}})
        .value(u"ok"_s)
        .toBool();
}

void TestServer::release(const QString &name)
{
    control("POST", u"/hold/release"_s, {{u"hold"_s, name}});
}

QJsonArray TestServer::requests()
{
    return control("GET", u"/requests"_s).value(u"requests"_s).toArray();
}

void TestServer::clearRequests()
{
    control("DELETE", u"/requests"_s);
}

QStringList TestServer::requestLines(const QString &prefix)
{
    QStringList out;
    // Gives lines such as "GET /tasks", in the order the server lists them; an empty prefix keeps
    // every request.
    for (const QJsonValue &v : requests()) {
        const QJsonObject r = v.toObject();
        const QString path = r.value(u"path"_s).toString();
        if (path.startsWith(prefix))
            out.append(r.value(u"method"_s).toString() + u' ' + path);
    }
    return out;
}

QJsonObject TestServer::stats()
{
    return control("GET").value(u"stats"_s).toObject();
}

QJsonObject TestServer::state()
{
    return control("GET", u"/state"_s);
}

QString TestServer::session(const QString &email, const QString &accountPassword, const QJsonObject &more)
{
    // The email and password go in last, so they replace the same keys in more.
    QJsonObject body = more;
    body.insert(u"email"_s, email);
    body.insert(u"password"_s, accountPassword);
    return control("POST", u"/account"_s, body).value(u"token"_s).toString();
}

QJsonObject TestServer::account(const QString &email)
{
    const QJsonArray accounts = state().value(u"accounts"_s).toArray();
    // The whole state is fetched for each lookup, and the first account with this exact email is
    // returned, or an empty object.
    for (const QJsonValue &a : accounts)
        if (a.toObject().value(u"email"_s).toString() == email)
            return a.toObject();
    return {};
}

QList<CourtCase> TestServer::serverCases(const QString &email)
{
    // The array is written back to bytes for the decoder; if decoding fails, the list is empty.
    const QByteArray json = QJsonDocument(account(email).value(u"cases"_s).toArray()).toJson();
    return RecordCoder::decodeCases(json).value_or(QList<CourtCase>());
}
