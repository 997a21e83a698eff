/*
 * Checks CloudClient from both ends of the wire: what a call returns to its caller, and what the
 * local TLS server logged about the request that reached it. One certificate and one server are
 * made at the start and shared by the tests. Before each test or data row the server is reset, a
 * new session token is fetched and the log is emptied. A test then typically installs rules, JSON
 * objects that shape the server's answers, runs a call to its end and compares the result and the
 * log. Since rules and log are shared state, a rule has to be in place before the call it is meant
 * for, and the log is read after it.
 */
#include "LocalHttpServer.h"
#include "TestMain.h"
#include "TestServer.h"

#include "CloudClient.h"
#include "Deadline.h"
#include "IsoDate.h"
#include "L10n.h"
#include "Lang.h"
#include "RecordCoder.h"
#include "UuidText.h"

#include <QCoroTask>
#include <QJsonDocument>
#include <QNetworkReply>
#include <QTest>

using namespace Qt::Literals::StringLiterals;

// The failure's text for a test message; QVERIFY2 evaluates it also when the result is fine.
template <typename R> static QByteArray why(const R &r)
{
    return r.ok() ? QByteArray() : r.error().message().toUtf8();
}

// QTest::addColumn accepts only types known to the meta-type system, and a std::optional of a
// class from this program is not known by itself. latestBuild_data() needs this for its "build"
// column. The macro has to stand at global scope, ahead of that use.
Q_DECLARE_METATYPE(std::optional<CloudClient::LatestBuild>)

// The server client over real TLS against the test server: how requests are built, the answer rules, every
// operation of the API, and what the client refuses to do.
class tst_CloudClient : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // Empty until initTestCase() has filled it. client() dereferences it without a check, which
    // holds because QTest runs no test function once initTestCase() has failed.
    std::optional<TestServer::Certificate> m_cert;
    TestServer m_server;
    // Replaced by init() with the token of a new session, so a test that logs out or resets the
    // password does not spoil the next one.
    QString m_token;
    const QString m_email = u"anna@example.org"_s;
    const QString m_password = u"correct horse 1"_s;

    // Builds a new client on each call, so no client state carries over from one call to the next.
    // The server's certificate is self-signed, so its key fingerprint is passed as the pin;
    // without it the connection would be refused as untrusted. An empty token stands for a user
    // who is not signed in, and a given url takes the place of the shared server's address.
    std::shared_ptr<CloudClient> client(const QString &token, const std::optional<QString> &url = {}) const
    {
        return CloudClient::create(
            CloudConfig{url.value_or(m_server.url()), m_email, token, m_cert->keyFingerprint});
    }
    std::shared_ptr<CloudClient> client() const { return client(m_token); }

    // Runs an event loop until the coroutine is done, so nothing else in the test happens in
    // between. Tests that must act while a request is under way keep the task and wait for it
    // themselves, as timeouts() and requestOutlivesItsCaller() do.
    template <typename T> static T wait(QCoro::Task<T> &&task) { return QCoro::waitFor(std::move(task)); }

    // Needs at least one logged request, as last() may not be called on an empty array. After
    // several calls it shows only the latest one, so it has to be read before the next request
    // goes out.
    QJsonObject lastRequest() { return m_server.requests().last().toObject(); }

    // The times are fixed and in whole seconds, so they survive the trip through their text form
    // and the record can be compared for equality afterwards. The hearing gets a random id on each
    // call, so two samples differ: keep the one that was sent to compare against.
    static CourtCase sampleCase()
    {
        CourtCase c = CourtCase::blank();
        c.number = u"А40-12345/2025"_s;
        c.court = u"Арбитражный суд г. Москвы"_s;
        c.judge = u"Иванова И. И."_s;
        c.created = IsoDate::parse(u"2025-03-01T09:30:00Z").value();
        c.updated = IsoDate::parse(u"2025-03-02T10:00:00Z").value();
        Hearing h;
        h.id = QUuid::createUuid();
        h.date = IsoDate::parse(u"2025-04-10T07:00:00Z").value();
        h.hasTime = true;
        h.room = u"5012"_s;
        c.hearings.append(h);
        return c;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_cert = TestServer::makeCertificate(m_dir.path(), u"self"_s, u"rsa"_s, u"server"_s);
        QVERIFY(m_cert);
        QVERIFY(m_server.start(m_cert));
    }

    // Runs before each data row too, not just once per test function. The log is cleared last,
    // after the session was opened, so that a count of 0 or 1 in a test covers only what the test
    // itself sent.
    void init()
    {
        m_server.reset();
        m_token = m_server.session(m_email, m_password);
        QVERIFY(!m_token.isEmpty());
        m_server.clearRequests();
    }

    // The meaning of "detail" follows from "outcome": the exact body for a success, the HTTP
    // status for http, the code for server, whether a server copy is present for conflict, and the
    // QNetworkReply error number for transport.
    void answerRules_data()
    {
        QTest::addColumn<QJsonObject>("rule");
        QTest::addColumn<QString>("method");
        QTest::addColumn<int>("outcome");     // -1 success, else the CloudError kind
        QTest::addColumn<QVariant>("detail"); // the body, status or code

        const int ok = -1;
        // Takes the object by value and adds the path to that copy. The paths of the PUT rows end
        // in a slash because answerRules() appends the id of the case to them.
        const auto rule = [](const char *path, QJsonObject more) {
            more.insert("path"_L1, QLatin1String(path));
            return more;
        };
        // request() hands back the bytes as they came and does not insist on JSON. Judging the
        // content is left to the operations on top of it: the same kind of answer makes
        // fetchCases() fail with a decoding error.
        QTest::newRow("2xx that is no JSON")
            << rule("api/downloads", {{"nonJson"_L1, true}, {"body"_L1, "<p>hi</p>"_L1}}) << u"GET"_s << ok
            << QVariant("<p>hi</p>"_ba);
        // The status decides before the body does: an "error" key counts as a failure only when
        // the status is not a 2xx one.
        QTest::newRow("2xx with an error key")
            << rule("api/downloads",
                    {{"answer"_L1,
                      QJsonObject{{"status"_L1, 200}, {"json"_L1, QJsonObject{{"error"_L1, "x"_L1}}}}}})
            << u"GET"_s << ok << QVariant(R"({"error":"x"})"_ba);
        QTest::newRow("2xx empty") << rule("api/downloads", {{"answer"_L1, QJsonObject{{"status"_L1, 204}}}})
                                   << u"GET"_s << ok << QVariant(QByteArray());
        QTest::newRow("error code") << rule("api/cases", {{"error"_L1, "session_expired"_L1}}) << u"GET"_s
                                    << int(CloudError::Kind::server) << QVariant(u"session_expired"_s);
        // A code in the body wins over the status. Even with 418 the result is a server error
        // named "weird", not an http error with the number.
        QTest::newRow("error code with a 2xx-less odd status")
            << rule("api/cases", {{"error"_L1, "weird"_L1}, {"status"_L1, 418}}) << u"GET"_s
            << int(CloudError::Kind::server) << QVariant(u"weird"_s);
        QTest::newRow("401 without a code")
            << rule("api/cases", {{"answer"_L1, QJsonObject{{"status"_L1, 401},
                                                            {"body"_L1, "no"_L1},
                                                            {"contentType"_L1, "text/plain"_L1}}}})
            << u"GET"_s << int(CloudError::Kind::http) << QVariant(401);
        // Only a text counts as a code. The number 5 is passed over, and the answer is reported by
        // its status, 400.
        QTest::newRow("error that is no text")
            << rule("api/cases", {{"answer"_L1, QJsonObject{{"status"_L1, 400},
                                                            {"json"_L1, QJsonObject{{"error"_L1, 5}}}}}})
            << u"GET"_s << int(CloudError::Kind::http) << QVariant(400);
        QTest::newRow("500 empty") << rule("api/cases", {{"answer"_L1, QJsonObject{{"status"_L1, 500}}}})
                                   << u"GET"_s << int(CloudError::Kind::http) << QVariant(500);
        QTest::newRow("redirect is an error")
            << rule("api/cases", {{"answer"_L1, QJsonObject{{"status"_L1, 308}, {"body"_L1, ""_L1}}}})
            << u"GET"_s << int(CloudError::Kind::http) << QVariant(308);
        // The five 409 rows separate three results. A "case" key makes it a conflict, and one that
        // is null or does not decode still does, only without a server copy. An "error" text
        // without a case is a plain server error with the code "conflict". With an empty body
        // nothing but the status is left, so it is an http error with 409.
        QTest::newRow("409 with the server's case")
            << rule("api/cases/", {{"conflict"_L1, "case"_L1}}) << u"PUT"_s << int(CloudError::Kind::conflict)
            << QVariant(true);
        QTest::newRow("409 with a null case") << rule("api/cases/", {{"conflict"_L1, "null"_L1}}) << u"PUT"_s
                                              << int(CloudError::Kind::conflict) << QVariant(false);
        QTest::newRow("409 with a case that does not decode")
            << rule("api/cases/", {{"conflict"_L1, "undecodable"_L1}}) << u"PUT"_s
            << int(CloudError::Kind::conflict) << QVariant(false);
        QTest::newRow("409 with an error and no case")
            << rule("api/cases/", {{"conflict"_L1, "error"_L1}}) << u"PUT"_s << int(CloudError::Kind::server)
            << QVariant(u"conflict"_s);
        QTest::newRow("409 empty") << rule("api/cases/", {{"conflict"_L1, "empty"_L1}}) << u"PUT"_s
                                   << int(CloudError::Kind::http) << QVariant(409);
        // Bytes that are not HTTP end in the same network error as a connection that is dropped,
        // so a caller cannot tell the two apart.
        QTest::newRow("no HTTP answer")
            << rule("api/cases", {{"nonHttp"_L1, true}}) << u"GET"_s << int(CloudError::Kind::transport)
            << QVariant(int(QNetworkReply::RemoteHostClosedError));
        QTest::newRow("dropped connection")
            << rule("api/cases", {{"drop"_L1, true}}) << u"GET"_s << int(CloudError::Kind::transport)
            << QVariant(int(QNetworkReply::RemoteHostClosedError));
    }
    void answerRules()
    {
        QFETCH(QJsonObject, rule);
        QFETCH(QString, method);
        QFETCH(int, outcome);
        QFETCH(QVariant, detail);
        QVERIFY(m_server.rule(rule));
        const CourtCase sent = sampleCase();
        const QString path =
            rule.value("path"_L1).toString() + (method == "PUT"_L1 ? UuidText::toString(sent.id) : QString());
        // A PUT carries a properly encoded case because the conflict row compares the copy that
        // comes back with the record sent; a placeholder body would give nothing to compare.
        const std::optional<QByteArray> body =
            method == "PUT"_L1 ? std::optional<QByteArray>(RecordCoder::encodeCase(sent)) : std::nullopt;
        const auto r = wait(client()->request(method, path, body, true, true));
        m_server.clearRules();
        if (outcome == -1) {
            QVERIFY2(r.ok(), why(r).constData());
            QCOMPARE(r.value(), detail.toByteArray());
            return;
        }
        QVERIFY(!r.ok());
        QCOMPARE(int(r.error().kind()), outcome);
        switch (r.error().kind()) {
        case CloudError::Kind::http:
            QCOMPARE(r.error().status(), detail.toInt());
            // The text depends on the size of the status: 401 takes the cloud.err.status sentence
            // and 500 the cloud.err.status5xx one, each with "%@" replaced by the number.
            QCOMPARE(r.error().message(),
                     L(detail.toInt() >= 500 ? u"cloud.err.status5xx"_s : u"cloud.err.status"_s)
                         .replace(u"%@"_s, QString::number(detail.toInt())));
            break;
        case CloudError::Kind::server:
            QCOMPARE(r.error().code(), detail.toString());
            break;
        case CloudError::Kind::conflict:
            QCOMPARE(r.error().serverCopy().has_value(), detail.toBool());
            if (detail.toBool())
                QCOMPARE(*r.error().serverCopy(), sent);
            QCOMPARE(r.error().message(), L(u"cloud.err.conflict"_s));
            break;
        case CloudError::Kind::transport:
            QCOMPARE(int(r.error().networkError()), detail.toInt());
            QCOMPARE(r.error().message(), L(u"cloud.err.unreachable"_s)); // not the network layer's words
            break;
        default:
            QFAIL("unexpected kind");
        }
    }

    // A code with a text of its own is looked up by name, so bad_credentials gives
    // acc.err.bad_credentials. For a code without one, the name goes into the general
    // cloud.err.refused sentence, so the user never sees a bare lookup key.
    void serverCodeTexts_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("message");
        QTest::newRow("known") << u"bad_credentials"_s << L(u"acc.err.bad_credentials"_s);
        QTest::newRow("unknown is named in a sentence")
            << u"weird_code"_s << L(u"cloud.err.refused"_s).replace(u"%@"_s, u"weird_code"_s);
    }
    void serverCodeTexts()
    {
        QFETCH(QString, code);
        QFETCH(QString, message);
        QVERIFY(m_server.rule(QJsonObject{{"path"_L1, "api/login"_L1}, {"error"_L1, code}}));
        const auto r = wait(client(QString())->login(m_email, m_password));
        QCOMPARE(r.error().message(), message);
    }

    // A default QJsonValue is null, not undefined. The rows that expect no header therefore need a
    // log entry that holds the key with a null value; an entry lacking the key would not compare
    // equal.
    void headers_data()
    {
        QTest::addColumn<QString>("method");
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("hasBody");
        QTest::addColumn<bool>("json");
        QTest::addColumn<bool>("auth");
        QTest::addColumn<bool>("token");
        QTest::addColumn<QJsonValue>("contentType");
        QTest::addColumn<bool>("authorized");
        QTest::newRow("GET with json: no content type")
            << u"GET"_s << u"api/cases"_s << false << true << true << true << QJsonValue() << true;
        QTest::newRow("DELETE: no content type")
            << u"DELETE"_s << u"api/cases/" + UuidText::toString(QUuid::createUuid()) << false << true << true
            << true << QJsonValue() << true;
        QTest::newRow("JSON body") << u"POST"_s << u"api/calendar"_s << true << true << true << true
                                   << QJsonValue(u"application/json"_s) << true;
        // The json flag, not the presence of a body, picks the content type: the same kind of call
        // with json set to false is sent as application/octet-stream.
        QTest::newRow("raw bytes") << u"PUT"_s << u"api/files/act.pdf"_s << true << false << true << true
                                   << QJsonValue(u"application/octet-stream"_s) << true;
        // The Authorization header needs both the auth flag and a token that is not empty. This
        // row and the next take away one of the two each.
        QTest::newRow("auth without a token: no header")
            << u"GET"_s << u"api/cases"_s << false << true << true << false << QJsonValue() << false;
        QTest::newRow("token without auth: no header")
            << u"GET"_s << u"api/downloads"_s << false << true << false << true << QJsonValue() << false;
    }
    void headers()
    {
        QFETCH(QString, method);
        QFETCH(QString, path);
        QFETCH(bool, hasBody);
        QFETCH(bool, json);
        QFETCH(bool, auth);
        QFETCH(bool, token);
        QFETCH(QJsonValue, contentType);
        QFETCH(bool, authorized);
        const std::optional<QByteArray> body =
            hasBody ? std::optional<QByteArray>(json ? "{}"_ba : "%PDF-1.4"_ba) : std::nullopt;
        // The result is dropped on purpose: some rows may well be answered with an error, and what
        // matters here is the request as the server logged it.
        wait(client(token ? m_token : QString())->request(method, path, body, json, auth));
        const QJsonObject entry = lastRequest();
        QCOMPARE(entry["method"_L1].toString(), method);
        QCOMPARE(entry["contentType"_L1], contentType);
        QCOMPARE(entry["authorization"_L1], authorized ? QJsonValue(u"Bearer "_s + m_token) : QJsonValue());
        QVERIFY(!entry["headers"_L1].toArray().contains(QJsonArray{u"Cookie"_s}));
    }

    void baseAddress_data()
    {
        QTest::addColumn<QString>("base"); // "%1" is the server address
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("prefix"); // where the server has its API
        QTest::addColumn<QString>("rawPath");
        QTest::newRow("plain") << u"%1"_s << u"api/downloads"_s << QString() << u"/api/downloads"_s;
        QTest::newRow("sub-path") << u"%1/sub"_s << u"api/downloads"_s << u"/sub"_s
                                  << u"/sub/api/downloads"_s;
        QTest::newRow("sub-path with a slash")
            << u"%1/sub/"_s << u"api/downloads"_s << u"/sub"_s << u"/sub/api/downloads"_s;
        // Empty segments are dropped when base and path are joined: "/sub" and "/api//downloads/"
        // become "/sub/api/downloads", with neither a doubled nor a trailing slash.
        QTest::newRow("repeated and trailing slashes")
            << u"%1/sub"_s << u"/api//downloads/"_s << u"/sub"_s << u"/sub/api/downloads"_s;
        // The blanks include a tab, a no-break space and an em space, as pasted addresses may
        // carry them, so trimming plain spaces alone would not pass.
        QTest::newRow("blanks around")
            << u" \t%1/sub\u00a0\u2003"_s << u"api/downloads"_s << u"/sub"_s << u"/sub/api/downloads"_s;
    }
    void baseAddress()
    {
        QFETCH(QString, base);
        QFETCH(QString, path);
        QFETCH(QString, prefix);
        QFETCH(QString, rawPath);
        // Moves the whole API of the server under the prefix; for the plain row the prefix is
        // empty. A client that lost the sub-path would ask for an address outside it.
        QVERIFY(m_server.rule(QJsonObject{{"prefix"_L1, prefix}}));
        const auto r = wait(
            client(m_token, base.arg(m_server.url()))->request(u"GET"_s, path, std::nullopt, true, false));
        QVERIFY2(r.ok(), why(r).constData());
        QCOMPARE(lastRequest()["rawPath"_L1].toString(), rawPath);
    }

    void badAddress_data()
    {
        QTest::addColumn<QString>("base"); // "%1" is the server's port
        QTest::addColumn<QString>("path");
        QTest::newRow("empty") << QString() << u"api/cases"_s;
        QTest::newRow("blanks") << u" \t "_s << u"api/cases"_s;
        QTest::newRow("no scheme") << u"127.0.0.1:%1"_s << u"api/cases"_s;
        QTest::newRow("no host") << u"https://"_s << u"api/cases"_s;
        QTest::newRow("blank inside") << u"https://127.0.0 .1:%1"_s << u"api/cases"_s;
        QTest::newRow("plain HTTP away from this computer") << u"http://192.0.2.1:%1"_s << u"api/cases"_s;
        QTest::newRow("plain HTTP to a name") << u"http://example.org:%1"_s << u"api/cases"_s;
        QTest::newRow("other scheme") << u"ftp://127.0.0.1:%1"_s << u"api/cases"_s;
        QTest::newRow("file") << u"file:///etc/passwd"_s << u"api/cases"_s;
        // Normalising this path would turn "api/files/../cases" into "api/cases", another place
        // than the one it was written under. The client refuses dot segments rather than resolving
        // them.
        QTest::newRow("dot-dot segment") << u"https://127.0.0.1:%1"_s << u"api/files/../cases"_s;
        QTest::newRow("dot segment") << u"https://127.0.0.1:%1"_s << u"api/./cases"_s;
    }
    void badAddress()
    {
        QFETCH(QString, base);
        QFETCH(QString, path);
        // arg() is called only for rows that hold "%1", since QString::arg() prints a warning when
        // there is no place to fill.
        const auto r = wait(client(m_token, base.contains("%1"_L1) ? base.arg(m_server.port()) : base)
                                ->request(u"GET"_s, path, std::nullopt, true, true));
        QVERIFY(!r.ok());
        QCOMPARE(r.error().kind(), CloudError::Kind::badURL);
        QCOMPARE(r.error().message(), L(u"cloud.err.url"_s));
        QCOMPARE(m_server.requests().size(), 0);
    }

    // Uses a server of its own without a certificate, so the client gets no pin, and the token has
    // to come from this server's own session. Both the numeric address and the name localhost must
    // be taken as this computer.
    void plainHttpOnThisComputer()
    {
        TestServer plain;
        QVERIFY(plain.start(std::nullopt));
        const QString token = plain.session(m_email, m_password);
        for (const QString &host : {u"127.0.0.1"_s, u"localhost"_s}) {
            const auto r = wait(
                CloudClient::create(CloudConfig{plain.url(host), m_email, token, QString()})->fetchCases());
            QVERIFY2(r.ok(), why(r).constData());
        }
    }

    void fileNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("spaces") << u"Решение суда от 1 марта.pdf"_s;
        QTest::newRow("percent") << u"100% 2025.pdf"_s;
        // Left unencoded, "#" would start the fragment and "?" the query, and the server would see
        // just the front part of the name.
        QTest::newRow("hash and question mark") << u"act #3?.docx"_s;
        QTest::newRow("plus") << u"a+b c.pdf"_s;
        QTest::newRow("Armenian") << u"Որոշում.pdf"_s;
        // The percent signs have to be encoded once more, as "%25". Sent as they are,
        // "%2F%2e%2E.txt" would be decoded to "/...txt", a different name with a slash in it.
        QTest::newRow("encoded-looking") << u"%2F%2e%2E.txt"_s;
    }
    void fileNames()
    {
        QFETCH(QString, name);
        // The zero byte and 0xff show that content is treated as raw bytes, neither cut short nor
        // converted as text. The _ba literal knows its length, so the zero does not end it. Adding
        // the name makes the content differ from row to row.
        const QByteArray bytes = "%PDF-1.4\n\x00\xff binary"_ba + name.toUtf8();
        const auto c = client();
        const auto put = wait(c->putFile(name, bytes));
        QVERIFY2(put.ok(), why(put).constData());
        const QJsonObject entry = lastRequest();
        QCOMPARE(entry["segments"_L1].toArray().last().toString(), name);
        QCOMPARE(entry["contentType"_L1].toString(), u"application/octet-stream"_s);
        const auto got = wait(c->getFile(name));
        QVERIFY2(got.ok(), why(got).constData());
        QCOMPARE(got.value(), bytes);
        // Looks at what the server stored, not just at the round trip: if putFile() and getFile()
        // bent the name in the same way, reading the file back would still succeed.
        const QJsonObject files = m_server.state()["accounts"_L1][0]["files"_L1].toObject();
        QCOMPARE(files.keys(), QStringList{name});
    }

    void namesThatAreNoPlainFileNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("slash") << u"a/b.pdf"_s;
        QTest::newRow("backslash") << u"a\\b.pdf"_s;
        QTest::newRow("dot dot") << u".."_s;
        QTest::newRow("dot") << u"."_s;
        QTest::newRow("empty") << QString();
    }
    // Upload and download must both refuse such a name before a request is made. A slash would add
    // a path segment, "." and ".." would point elsewhere, and an empty name would address the
    // folder itself.
    void namesThatAreNoPlainFileNames()
    {
        QFETCH(QString, name);
        QCOMPARE(wait(client()->putFile(name, "x"_ba)).error().kind(), CloudError::Kind::badURL);
        QCOMPARE(wait(client()->getFile(name)).error().kind(), CloudError::Kind::badURL);
        QCOMPARE(m_server.requests().size(), 0);
    }

    // A redirect is answered as an error and never followed, so a password is not sent on to another place.
    void redirectsAreNotFollowed()
    {
        TestServer target;
        QVERIFY(target.start(std::nullopt));
        LocalHttpServer redirector;
        QVERIFY(redirector.listen(QHostAddress::LocalHost));
        // A 307 asks for the same method and body at the new address, so following it would repeat
        // the login with its password there. The target is a running server with its own log,
        // which makes a followed redirect visible as a request.
        redirector.answers["/api/login"] = {
            307, {}, {}, {{"Location", (target.url() + u"/api/login"_s).toUtf8()}}};
        const QString base = redirector.url({}).toString();
        const auto r = wait(
            CloudClient::create(CloudConfig{base, m_email, m_token, QString()})->login(m_email, m_password));
        QVERIFY(!r.ok());
        QCOMPARE(r.error().kind(), CloudError::Kind::http);
        QCOMPARE(r.error().status(), 307);
        QCOMPARE(target.requests().size(), 0);
    }

    // One deadline for the whole answer, whether none comes or it trickles in: the request fails as a server
    // that does not answer, in the user's words.
    void timeouts_data()
    {
        QTest::addColumn<QJsonObject>("rule");
        QTest::newRow("no answer") << QJsonObject{{"path"_L1, "api/cases"_L1}, {"hold"_L1, "stuck"_L1}};
        QTest::newRow("a byte now and then")
            << QJsonObject{{"path"_L1, "api/cases"_L1}, {"hold"_L1, "stuck"_L1}, {"trickle"_L1, 2}};
    }
    void timeouts()
    {
        QFETCH(QJsonObject, rule);
        QVERIFY(m_server.rule(rule));
        // In manual mode the deadline passes when passAll() is called and not by the clock, so the
        // test neither waits nor depends on timing. It is switched on before the request starts,
        // because the request sets its deadline as it begins.
        Deadline::setManual(true);
        const auto c = client();
        auto task = c->fetchCases();
        // The coroutine starts running when it is called, so the request can reach the server
        // before anyone waits for the task. Waiting for the hold makes sure that the deadline
        // strikes a request already under way.
        QVERIFY(m_server.waitHeld(u"stuck"_s));
        if (rule.contains("trickle"_L1))
            m_server.release(u"stuck"_s); // the answer starts coming, slowly
        // The count of expired deadlines is kept and compared with 1 further down. Manual mode is
        // switched off first, as a failing check returns from the function and would leave it on
        // for the tests that follow.
        const int passed = Deadline::passAll();
        Deadline::setManual(false);
        const auto r = QCoro::waitFor(std::move(task));
        m_server.clearRules();
        QCOMPARE(passed, 1);
        QVERIFY(!r.ok());
        QCOMPARE(r.error().kind(), CloudError::Kind::transport);
        QCOMPARE(r.error().networkError(), QNetworkReply::TimeoutError);
        // A time-out has a text of its own, unlike the dropped connection in answerRules(), which
        // is also of the transport kind but reads as cloud.err.unreachable.
        QCOMPARE(r.error().message(), L(u"cloud.err.noAnswer"_s));
    }

    // A request keeps its client: dropping the last reference while it runs loses nothing.
    void requestOutlivesItsCaller()
    {
        QVERIFY(
            m_server.rule(QJsonObject{{"path"_L1, "api/cases"_L1}, {"hold"_L1, "late"_L1}, {"times"_L1, 1}}));
        auto c = client();
        auto task = c->fetchCases();
        // The order makes the case: the request is started, the test's only reference is dropped,
        // and the answer is let go after that. From here on the running coroutine alone keeps the
        // client alive.
        c.reset();
        QVERIFY(m_server.waitHeld(u"late"_s));
        m_server.release(u"late"_s);
        const auto r = QCoro::waitFor(std::move(task));
        QVERIFY2(r.ok(), why(r).constData());
    }

    void registerAndLogin()
    {
        const auto anon = client(QString());
        const auto created = wait(anon->registerAccount(u"New.User@Example.org"_s, u"long enough 1"_s));
        QVERIFY2(created.ok(), why(created).constData());
        QJsonObject body = QJsonDocument::fromJson(lastRequest()["body"_L1].toString().toUtf8()).object();
        QCOMPARE(body["email"_L1].toString(), u"New.User@Example.org"_s); // as typed
        QCOMPARE(body["device"_L1].toString(), CloudClient::deviceName());
        QVERIFY(CloudClient::deviceName().endsWith(u" · "_s + L(u"app"_s)));
        QCOMPARE(lastRequest()["authorization"_L1], QJsonValue());

        // The address differs from the registered one in upper and lower case only and still
        // counts as taken, and the login below works with it. The client passes the address on
        // unchanged; the matching is done by the server.
        const auto again = wait(anon->registerAccount(u"new.user@example.org"_s, u"long enough 1"_s));
        QCOMPARE(again.error().code(), u"email_taken"_s);

        const auto login = wait(anon->login(u"new.user@example.org"_s, u"long enough 1"_s));
        QVERIFY2(login.ok(), why(login).constData());
        // Registering and logging in each open a session, so their tokens must differ.
        QVERIFY(login.value() != created.value());
        const auto wrong = wait(anon->login(u"new.user@example.org"_s, u"wrong password"_s));
        QCOMPARE(wrong.error().code(), u"bad_credentials"_s);
    }

    void signInAnswersWithoutToken_data()
    {
        QTest::addColumn<QJsonValue>("answer");
        QTest::newRow("empty object") << QJsonValue(QJsonObject());
        QTest::newRow("token not a text") << QJsonValue(QJsonObject{{"token"_L1, 5}});
        QTest::newRow("empty token") << QJsonValue(QJsonObject{{"token"_L1, ""_L1}});
        QTest::newRow("no object") << QJsonValue(QJsonArray{1});
    }
    void signInAnswersWithoutToken()
    {
        QFETCH(QJsonValue, answer);
        QVERIFY(
            m_server.rule(QJsonObject{{"path"_L1, "api/login"_L1},
                                      {"answer"_L1, QJsonObject{{"status"_L1, 200}, {"json"_L1, answer}}}}));
        // The answer is a 200, yet a sign-in without a usable token must not pass as a success. It
        // is reported as an http error with status 0, a number no real answer has, which tells it
        // from a failure sent by the server.
        const auto r = wait(client(QString())->login(m_email, m_password));
        QCOMPARE(r.error().kind(), CloudError::Kind::http);
        QCOMPARE(r.error().status(), 0);
    }

    void passwordReset()
    {
        QVERIFY(m_server.rule(QJsonObject{{"resetCode"_L1, "123456"_L1}}));
        const auto anon = client(QString());
        const auto sent = wait(anon->forgot(m_email));
        QVERIFY(sent.ok());
        QVERIFY(sent.value());
        // A wrong code is refused without using up the right one: the next line still succeeds
        // with 123456.
        QCOMPARE(wait(anon->reset(m_email, u"000000"_s, u"new password 2"_s)).error().code(), u"bad_code"_s);
        QVERIFY(wait(anon->reset(m_email, u"123456"_s, u"new password 2"_s)).ok());
        QVERIFY(wait(anon->login(m_email, u"new password 2"_s)).ok());

        // From here the server says that it sends no mail. The call still succeeds, and its value
        // is false, so a caller must look at the value and not just at ok().
        QVERIFY(m_server.rule(QJsonObject{{"forgotByEmail"_L1, false}}));
        const auto toAdmin = wait(anon->forgot(m_email));
        QVERIFY(toAdmin.ok());
        QVERIFY(!toAdmin.value());
        // Only a real boolean true counts as sent by email. The text "yes" gives false, not an
        // error.
        QVERIFY(m_server.rule(
            QJsonObject{{"path"_L1, "api/forgot"_L1},
                        {"answer"_L1, QJsonObject{{"status"_L1, 200},
                                                  {"json"_L1, QJsonObject{{"byEmail"_L1, "yes"_L1}}}}}}));
        QCOMPARE(wait(anon->forgot(m_email)).value(), false);
    }

    void casesUpAndDown()
    {
        const auto c = client();
        CourtCase record = sampleCase();
        record.attachments.append(CaseAttachment{});
        record.attachments.last().id = QUuid::createUuid();
        record.attachments.last().name = u"Определение.pdf"_s;
        record.attachments.last().file = u"A1.pdf"_s;
        record.attachments.last().added = IsoDate::parse(u"2025-03-02T09:59:00Z").value();
        QVERIFY(wait(c->putCase(record)).ok());
        const QJsonObject put = lastRequest();
        QCOMPARE(put["rawPath"_L1].toString(), u"/api/cases/"_s + UuidText::toString(record.id));
        QCOMPARE(put["contentType"_L1].toString(), u"application/json"_s);
        // The record exactly as the case file holds it: pretty-printed, "/" escaped.
        QCOMPARE(put["body"_L1].toString().toUtf8(), RecordCoder::encodeCase(record));
        QVERIFY(put["body"_L1].toString().contains(u"\n  \"number\""_s));

        const auto listed = wait(c->fetchCases());
        QVERIFY2(listed.ok(), why(listed).constData());
        // Compares the whole record, hearing and attachment included, so a field lost in encoding
        // or decoding shows up here.
        QCOMPARE(listed.value(), QList<CourtCase>{record});

        QVERIFY(wait(c->deleteCase(QUuid::createUuid())).ok()); // the server never had it
        QVERIFY(wait(c->deleteCase(record.id)).ok());
        QCOMPARE(wait(c->fetchCases()).value(), QList<CourtCase>());
    }

    void caseListThatDoesNotDecode_data()
    {
        QTest::addColumn<QJsonObject>("rule");
        QTest::newRow("a fractional-second date") << QJsonObject{{"undecodableCases"_L1, true}};
        QTest::newRow("no cases key")
            << QJsonObject{{"answer"_L1, QJsonObject{{"status"_L1, 200},
                                                     {"json"_L1, QJsonObject{{"tasks"_L1, QJsonArray()}}}}}};
        QTest::newRow("not JSON") << QJsonObject{{"nonJson"_L1, true}};
        QTest::newRow("cases not a list") << QJsonObject{
            {"answer"_L1, QJsonObject{{"status"_L1, 200}, {"json"_L1, QJsonObject{{"cases"_L1, 1}}}}}};
    }
    void caseListThatDoesNotDecode()
    {
        QFETCH(QJsonObject, rule);
        // A case is stored first, so the list is not empty when the rule alters it. The rule is
        // installed after that, which keeps it away from this upload, whose path also begins with
        // api/cases.
        QVERIFY(wait(client()->putCase(sampleCase())).ok());
        rule.insert("path"_L1, "api/cases"_L1);
        QVERIFY(m_server.rule(rule));
        const auto r = wait(client()->fetchCases());
        QVERIFY(!r.ok());
        // The list is read as a whole or not at all: one date that cannot be read fails the call
        // instead of leaving out the record, so a caller cannot mistake a partial list for the
        // full one.
        QCOMPARE(r.error().kind(), CloudError::Kind::decoding);
        QCOMPARE(r.error().message(), L(u"cloud.err.unreadable"_s)); // not the reader's words
    }

    void taskSync()
    {
        MatrixTask kept = MatrixTask::create(u"Позвонить в суд / call"_s, Quadrant::plan);
        // Whole-second times, so that the task that comes back equals the one sent.
        kept.updated = IsoDate::parse(u"2025-03-02T10:00:00Z").value();
        kept.created = kept.updated;
        const QUuid goneId = QUuid::createUuid();
        const QDateTime goneAt = IsoDate::parse(u"2025-03-03T08:00:00Z").value();
        const auto r = wait(client()->syncTasks({kept}, {{goneId, goneAt}}));
        QVERIFY2(r.ok(), why(r).constData());
        QCOMPARE(r.value(), QList<MatrixTask>{kept});

        const QByteArray body = lastRequest()["body"_L1].toString().toUtf8();
        QVERIFY(!body.contains('\n')); // compact
        const QJsonObject sent = QJsonDocument::fromJson(body).object();
        // Compared as parsed JSON, because the request is compact and its layout need not match
        // that of encodeTasks(). Parsing also hides how "/" was written, so the escaping is
        // checked on the raw bytes further down; the title contains a slash for that purpose.
        QCOMPARE(sent["tasks"_L1].toArray(),
                 QJsonDocument::fromJson(RecordCoder::encodeTasks({kept})).array());
        QCOMPARE(sent["deleted"_L1].toArray(),
                 (QJsonArray{QJsonObject{{"id"_L1, UuidText::toString(goneId)},
                                         {"at"_L1, u"2025-03-03T08:00:00Z"_s}}}));
        QVERIFY(body.contains(R"(\/ call)")); // "/" escaped as in the task file
    }

    void calendarAndLogout()
    {
        const auto c = client();
        const auto path = wait(c->calendarPath());
        QVERIFY2(path.ok(), why(path).constData());
        QVERIFY(path.value().startsWith(u"/cal/"_s));
        QVERIFY(m_server.rule(
            QJsonObject{{"path"_L1, "api/calendar"_L1},
                        {"answer"_L1, QJsonObject{{"status"_L1, 200}, {"json"_L1, QJsonObject()}}}}));
        // The same convention as for a sign-in without a token: a 200 that lacks the path is an
        // error with status 0.
        QCOMPARE(wait(c->calendarPath()).error().status(), 0);
        m_server.clearRules();

        const auto out = wait(c->post(u"api/logout"_s, QJsonObject(), true));
        QVERIFY(out.ok());
        QCOMPARE(out.value(), (QJsonObject{{"ok"_L1, true}}));
        QCOMPARE(lastRequest()["body"_L1].toString(), u"{}"_s);
        // The client still holds its old token after the logout and sends it again; it is the
        // server that no longer accepts it.
        QCOMPARE(wait(c->fetchCases()).error().code(), u"session_expired"_s);
    }

    void feedback()
    {
        QVERIFY(wait(client(QString())->feedback(u"Спасибо!"_s, QString())).ok());
        QCOMPARE(lastRequest()["authorization"_L1], QJsonValue());
        const QJsonObject sent = m_server.control("GET", u"/feedback"_s)["feedback"_L1][0].toObject();
        QCOMPARE(sent["text"_L1].toString(), u"Спасибо!"_s);
        // toString() gives an empty text for a missing key as well, so this holds whether the
        // empty address is sent or left out.
        QCOMPARE(sent["email"_L1].toString(), QString());
        QVERIFY(sent["app"_L1].toString().startsWith(u"linux "_s));
        QCOMPARE(sent["lang"_L1].toString(), Langs::code(Langs::current()));
    }

    // An empty Build stands for "no build known". It is expected wherever the entry for the
    // platform is missing or its build is not a whole number: neither the text "7" nor 7.5 is
    // converted. The version is optional, and a missing or non-text one becomes an empty string
    // while the build number is kept.
    void latestBuild_data()
    {
        using Build = std::optional<CloudClient::LatestBuild>;
        QTest::addColumn<QJsonValue>("downloads");
        QTest::addColumn<Build>("build");
        QTest::newRow("entry") << QJsonValue(QJsonObject{
                                      {"linux"_L1, QJsonObject{{"build"_L1, 7}, {"version"_L1, "7.1"_L1}}}})
                               << Build(CloudClient::LatestBuild{7, u"7.1"_s});
        QTest::newRow("no version") << QJsonValue(QJsonObject{{"linux"_L1, QJsonObject{{"build"_L1, 7}}}})
                                    << Build(CloudClient::LatestBuild{7, QString()});
        QTest::newRow("version not a text")
            << QJsonValue(QJsonObject{{"linux"_L1, QJsonObject{{"build"_L1, 8}, {"version"_L1, 8}}}})
            << Build(CloudClient::LatestBuild{8, QString()});
        QTest::newRow("build is a text")
            << QJsonValue(QJsonObject{{"linux"_L1, QJsonObject{{"build"_L1, "7"_L1}}}}) << Build();
        QTest::newRow("build not whole")
            << QJsonValue(QJsonObject{{"linux"_L1, QJsonObject{{"build"_L1, 7.5}}}}) << Build();
        QTest::newRow("other platform only")
            << QJsonValue(QJsonObject{{"mac"_L1, QJsonObject{{"build"_L1, 7}}}}) << Build();
        QTest::newRow("entry not an object") << QJsonValue(QJsonObject{{"linux"_L1, 7}}) << Build();
        QTest::newRow("a list") << QJsonValue(QJsonArray{1, 2}) << Build();
    }
    void latestBuild()
    {
        QFETCH(QJsonValue, downloads);
        QFETCH(std::optional<CloudClient::LatestBuild>, build);
        QVERIFY(m_server.rule(
            QJsonObject{{"path"_L1, "api/downloads"_L1},
                        {"answer"_L1, QJsonObject{{"status"_L1, 200}, {"json"_L1, downloads}}}}));
        const auto r = wait(client(QString())->latestBuild(CloudClient::platform()));
        // Each row must succeed, also those with an unusable entry: odd content leads to an empty
        // value, not to an error.
        QVERIFY2(r.ok(), why(r).constData());
        QCOMPARE(r.value(), build);
        QCOMPARE(lastRequest()["authorization"_L1], QJsonValue());
    }

    void latestBuildFromTheServer()
    {
        const auto r = wait(client(QString())->latestBuild(CloudClient::platform()));
        QVERIFY(r.ok());
        QCOMPARE(r.value(), std::optional(CloudClient::LatestBuild{1, u"1.0"_s}));
        // An answer that is no JSON at all is treated like an unusable entry and gives an empty
        // value. The 503 below, which carries a code, stays an error, so a caller can tell
        // "nothing to offer" from "could not ask".
        QVERIFY(m_server.rule(QJsonObject{{"path"_L1, "api/downloads"_L1}, {"nonJson"_L1, true}}));
        QCOMPARE(wait(client(QString())->latestBuild(CloudClient::platform())).value(), std::nullopt);
        m_server.clearRules();
        QVERIFY(m_server.rule(
            QJsonObject{{"path"_L1, "api/downloads"_L1}, {"error"_L1, "down"_L1}, {"status"_L1, 503}}));
        QCOMPARE(wait(client(QString())->latestBuild(CloudClient::platform())).error().code(), u"down"_s);
    }

    // A failed check leaves its test at once and skips the clearRules() there, so the rules are
    // dropped here again after each test and data row.
    void cleanup() { m_server.clearRules(); }
};

// The class with Q_OBJECT is declared in a source file and not in a header, so its generated moc
// code has to be included at the end, after the class is complete.
PELLANOR_TEST_MAIN(tst_CloudClient)
#include "tst_CloudClient.moc"
