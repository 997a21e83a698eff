#include "CloudClient.h"

#include "CertificatePin.h"
#include "Clock.h"
#include "Deadline.h"
#include "JsonReader.h"
#include "RecordCoder.h"

#include <QCoroNetworkReply>
#include <QHostAddress>
#include <QJsonDocument>
#include <QLocale>
#include <QNetworkAccessManager>
#include <QNetworkCookieJar>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslConfiguration>
#include <QTimeZone>
#include <QtConcurrent/QtConcurrentRun>
#include <qcoro/qcorofuture.h>

using namespace Qt::Literals::StringLiterals;

// What one request's connection check decided, kept until the answer is read.
struct CloudClient::Exchange
{
    bool refused = false;  // the check aborted the connection
    bool timedOut = false; // the answer's deadline aborted it
    std::optional<CloudError> untrusted;
    QList<QSslError> errors; // the TLS layer's complaints, for the untrusted error's text
    QByteArray body;         // the answer so far

    // What has come of the answer, taken as it comes into a buffer of the announced size: a large answer is
    // copied in many small steps, never all at once at its end.
    void take(QNetworkReply *reply)
    {
        const qint64 available = reply->bytesAvailable();
        if (available <= 0)
            return;
        if (body.isEmpty()) {
            constexpr qint64 largestReserve = qint64(1) << 30;
            bool known = false;
            const qint64 announced = reply->header(QNetworkRequest::ContentLengthHeader).toLongLong(&known);
            if (known && announced > 0 && announced <= largestReserve)
                body.reserve(announced);
        }
        const qsizetype at = body.size();
        body.resize(at + available);
        const qint64 got = reply->read(body.data() + at, available);
        body.resize(at + std::max<qint64>(got, 0));
    }
};

namespace {

struct LaterDeleter
{
    void operator()(QObject *o) const { o->deleteLater(); }
};

// Spaces, tabs and the other Unicode space separators; line breaks are not blanks.
bool isBlank(QChar c)
{
    return c == u'\t' || c.category() == QChar::Separator_Space;
}

QString trimBlanks(const QString &text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isBlank(text.at(begin)))
        ++begin;
    while (end > begin && isBlank(text.at(end - 1)))
        --end;
    return text.mid(begin, end - begin);
}

bool isLoopback(const QString &host)
{
    return host.compare("localhost"_L1, Qt::CaseInsensitive) == 0 || QHostAddress(host).isLoopback();
}

// Errors QNetworkReply derives from an HTTP status: the answer itself is complete and is judged by the rules.
bool isStatusError(QNetworkReply::NetworkError e)
{
    return (e >= QNetworkReply::ContentAccessDenied && e <= QNetworkReply::UnknownContentError) ||
           e == QNetworkReply::ProtocolInvalidOperationError ||
           (e >= QNetworkReply::InternalServerError && e <= QNetworkReply::UnknownServerError);
}

// The answer rules, in their order: a conflict with the server's copy, any 2xx as it came, the server's
// error code, else the status. Any thread.
CloudResult<QByteArray> judge(int status, const QByteArray &body)
{
    if (status >= 200 && status <= 299)
        return body;
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(body, &parseError);
    const bool hasObject = parseError.error == QJsonParseError::NoError && doc.isObject();
    const QJsonObject object = hasObject ? doc.object() : QJsonObject();

    if (status == 409 && object.contains("case"_L1)) {
        std::optional<CourtCase> copy;
        const QJsonValue value = object.value("case"_L1);
        if (value.isObject()) {
            JsonReader reader;
            CourtCase record = RecordCoder::readCase(reader, value.toObject());
            if (!reader.failed())
                copy = std::move(record);
        }
        return CloudError::conflict(std::move(copy));
    }
    const QJsonValue code = object.value("error"_L1);
    if (code.isString())
        return CloudError::server(code.toString());
    return CloudError::http(status);
}

// The HTTP date form ("Sun, 06 Nov 1994 08:49:37 GMT"); Qt's RFC 2822 reader does not take "GMT".
std::optional<QDateTime> httpDate(const QByteArray &header)
{
    QDateTime t =
        QLocale::c().toDateTime(QString::fromLatin1(header).trimmed(), u"ddd, dd MMM yyyy HH:mm:ss 'GMT'"_s);
    if (!t.isValid())
        return std::nullopt;
    t.setTimeZone(QTimeZone::utc());
    return t;
}

} // namespace

std::shared_ptr<CloudClient> CloudClient::create(CloudConfig cfg, TrustCheck trust)
{
    return std::shared_ptr<CloudClient>(new CloudClient(std::move(cfg), std::move(trust)));
}

CloudClient::CloudClient(CloudConfig cfg, TrustCheck trust) : m_cfg(std::move(cfg)), m_trust(std::move(trust))
{
}

CloudClient::~CloudClient()
{
    // The last reference may go while the session is still delivering a reply's signals.
    if (m_session)
        m_session->deleteLater();
}

qint64 CloudClient::clockCorrection() const
{
    constexpr qint64 trustedSkewSecs = 600;
    const qint64 offset = m_clockOffset.value_or(0);
    if (std::abs(offset) < trustedSkewSecs)
        return 0;
    return (offset >= 0 ? offset + 30 : offset - 30) / 60 * 60;
}

QNetworkAccessManager *CloudClient::session()
{
    if (!m_session) {
        m_session = new QNetworkAccessManager;
        m_session->setCookieJar(new QNetworkCookieJar(m_session));
        m_session->setCache(nullptr);
        m_session->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
        m_session->setStrictTransportSecurityEnabled(false);
    }
    return m_session;
}

std::optional<QUrl> CloudClient::endpoint(const QString &path) const
{
    QUrl url(trimBlanks(m_cfg.url), QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty())
        return std::nullopt;
    const QString scheme = url.scheme().toLower();
    if (scheme != "https"_L1 && !(scheme == "http"_L1 && isLoopback(url.host())))
        return std::nullopt;
    QString encoded = url.path(QUrl::FullyEncoded);
    while (encoded.endsWith(u'/'))
        encoded.chop(1);
    for (const QString &piece : path.split(u'/', Qt::SkipEmptyParts)) {
        // A dot segment would be resolved away on the way, reaching another path than the one named.
        if (piece == "."_L1 || piece == ".."_L1)
            return std::nullopt;
        encoded += u'/' + QString::fromLatin1(QUrl::toPercentEncoding(piece));
    }
    url.setPath(encoded, QUrl::StrictMode);
    if (!url.isValid())
        return std::nullopt;
    return url;
}

QCoro::Task<CloudResult<QByteArray>>
CloudClient::request(QString method, QString path, std::optional<QByteArray> body, bool json, bool auth)
{
    const auto keep = shared_from_this();
    const std::optional<QUrl> url = endpoint(path);
    if (!url)
        co_return CloudError::badURL();

    QNetworkRequest req(*url);
    req.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    req.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    req.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    req.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    req.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    req.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
    if (url->scheme() == "https"_L1) {
        // Made beforehand: GCC 12 destroys temporaries of a co_await expression twice.
        QFuture<QList<QSslCertificate>> loading = m_trust.loaded();
        const QList<QSslCertificate> authorities = co_await loading;
        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
        tls.setCaCertificates(authorities);
        tls.setPeerVerifyMode(QSslSocket::VerifyPeer);
        // Every connection shows its certificate in full, so every connection is checked in full.
        tls.setSslOption(QSsl::SslOptionDisableSessionSharing, true);
        tls.setSslOption(QSsl::SslOptionDisableSessionTickets, true);
        req.setSslConfiguration(tls);
    }
    if (auth && !m_cfg.token.isEmpty())
        req.setRawHeader("Authorization", "Bearer " + m_cfg.token.toUtf8());
    if (body)
        req.setHeader(QNetworkRequest::ContentTypeHeader,
                      json ? "application/json"_ba : "application/octet-stream"_ba);

    const QByteArray verb = method.toLatin1();
    QNetworkAccessManager *nam = session();
    QNetworkReply *sent = nullptr;
    if (verb == "GET" && !body)
        sent = nam->get(req);
    else if (verb == "DELETE" && !body)
        sent = nam->deleteResource(req);
    else if (verb == "PUT" && body)
        sent = nam->put(req, *body);
    else if (verb == "POST" && body)
        sent = nam->post(req, *body);
    else if (body)
        sent = nam->sendCustomRequest(req, verb, *body);
    else
        sent = nam->sendCustomRequest(req, verb);
    const std::unique_ptr<QNetworkReply, LaterDeleter> reply(sent);
    const std::shared_ptr<Exchange> exchange = watch(reply.get());

    co_await reply.get();
    int status = 0;
    QByteArray bytes;
    if (std::optional<CloudResult<QByteArray>> done = answer(reply.get(), *exchange, &status, &bytes))
        co_return std::move(*done);
    // An error page may be large too: it is read off the main thread like every answer.
    QFuture<CloudResult<QByteArray>> judging = QtConcurrent::run(judge, status, bytes);
    co_return co_await judging;
}

std::shared_ptr<CloudClient::Exchange> CloudClient::watch(QNetworkReply *reply)
{
    auto exchange = std::make_shared<Exchange>();
    // The request holds a reference to its client, so `this` outlives these handlers.
    QObject::connect(reply, &QNetworkReply::sslErrors, reply,
                     [this, reply, exchange](const QList<QSslError> &e) { check(reply, *exchange, &e); });
    QObject::connect(reply, &QNetworkReply::encrypted, reply,
                     [this, reply, exchange] { check(reply, *exchange, nullptr); });
    QObject::connect(reply, &QNetworkReply::readyRead, reply, [reply, exchange] { exchange->take(reply); });
    // One deadline for the whole answer: moved on by the body going up, never by the answer coming down.
    auto *deadline = new Deadline(static_cast<int>(m_timeout.count()), reply);
    QObject::connect(deadline, &Deadline::timeout, reply, [reply, exchange] {
        exchange->timedOut = true;
        reply->abort();
    });
    QObject::connect(reply, &QNetworkReply::uploadProgress, deadline, [deadline](qint64, qint64 total) {
        if (total > 0)
            deadline->start();
    });
    deadline->start();
    return exchange;
}

// Runs twice on a connection the TLS layer complained about: on its complaints (`errors`), where a matching
// pin lets the handshake go on, and once the handshake is done, where the decision is made again from the
// certificates themselves. The second run does not take the TLS layer's silence as the system's trust: the
// layer may have been told to overlook the same complaints about another certificate.
void CloudClient::check(QNetworkReply *reply, Exchange &exchange, const QList<QSslError> *errors)
{
    if (exchange.refused)
        return;
    const QList<QSslCertificate> chain = reply->sslConfiguration().peerCertificateChain();
    const QString pin = m_cfg.normalizedFingerprint();
    if (!chain.isEmpty() && !chain.first().isNull()) {
        const CertificatePin seen(chain.first());
        m_observed = seen.observed();
        m_observedCertificate = seen.certificateFingerprint();
    }
    if (errors)
        exchange.errors = *errors;
    const QString host = reply->url().host();
    const TrustCheck::Verdict verdict = TrustCheck::decide(chain, pin, [&] {
        // The TLS layer has already said no when it complained.
        return errors == nullptr && m_trust.evaluate(chain, host);
    });
    switch (verdict) {
    case TrustCheck::Verdict::accept:
        if (errors)
            reply->ignoreSslErrors(*errors);
        return;
    case TrustCheck::Verdict::mismatch:
        m_certMismatch = true;
        break;
    case TrustCheck::Verdict::untrusted: {
        const QString why = exchange.errors.isEmpty()
                                ? QSslError(QSslError::CertificateUntrusted, chain.first()).errorString()
                                : exchange.errors.first().errorString();
        exchange.untrusted = CloudError::certUntrusted(m_observed.value_or(QString()),
                                                       m_observedCertificate.value_or(QString()), why);
        break;
    }
    case TrustCheck::Verdict::noChain:
        break;
    }
    exchange.refused = true;
    reply->abort();
}

std::optional<CloudResult<QByteArray>> CloudClient::answer(QNetworkReply *reply, Exchange &exchange,
                                                           int *status, QByteArray *body)
{
    if (const std::optional<QDateTime> serverNow = httpDate(reply->rawHeader("Date")))
        m_clockOffset = Clock::now().secsTo(*serverNow);
    const QVariant code = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    const QNetworkReply::NetworkError error = reply->error();
    const bool complete = error == QNetworkReply::NoError || (code.isValid() && isStatusError(error));
    if (!complete || exchange.refused || exchange.timedOut) {
        if (m_certMismatch)
            return CloudError::certChanged(m_observed.value_or(QString()),
                                           m_observedCertificate.value_or(QString()));
        if (exchange.untrusted)
            return *exchange.untrusted;
        if (exchange.timedOut || (error == QNetworkReply::OperationCanceledError && !exchange.refused))
            return CloudError::transport(QNetworkReply::TimeoutError,
                                         u"no whole answer within the deadline: "_s + reply->errorString());
        return CloudError::transport(error, reply->errorString());
    }
    *status = code.isValid() ? code.toInt() : 0;
    exchange.take(reply);
    *body = std::move(exchange.body);
    if (*status >= 200 && *status <= 299)
        return CloudResult<QByteArray>(std::move(*body));
    return std::nullopt;
}
