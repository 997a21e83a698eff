/*
 * Makes the errors of the server client and turns each into text for the user. A factory sets the
 * kind and the fields that belong to it, and the rest keep their defaults, so kind() decides which
 * accessors mean anything. One text field serves both as the server's code and as the lower
 * layer's description. Descriptions are logged when the error is made, so copying an error logs
 * nothing more.
 */
#include "CloudError.h"

#include "CloudLog.h"
#include "L10n.h"

using namespace Qt::Literals::StringLiterals;

CloudError CloudError::http(int status)
{
    CloudError e(Kind::http);
    e.m_status = status;
    return e;
}

CloudError CloudError::server(const QString &code)
{
    CloudError e(Kind::server);
    e.m_text = code;
    return e;
}

// The server's copy may be absent, so callers test serverCopy() before use.
CloudError CloudError::conflict(std::optional<CourtCase> serverCopy)
{
    CloudError e(Kind::conflict);
    e.m_case = std::move(serverCopy);
    return e;
}

CloudError CloudError::badURL()
{
    return CloudError(Kind::badURL);
}

CloudError CloudError::certChanged(const QString &fingerprint, const QString &certificateFingerprint)
{
    CloudError e(Kind::certChanged);
    e.m_fingerprint = fingerprint;
    e.m_certificate = certificateFingerprint;
    return e;
}

CloudError CloudError::certUntrusted(const QString &fingerprint, const QString &certificateFingerprint,
                                     const QString &description)
{
    CloudError e(Kind::certUntrusted);
    e.m_fingerprint = fingerprint;
    e.m_certificate = certificateFingerprint;
    e.m_text = description;
    qCInfo(cloudLog) << "server certificate not trusted:" << description;
    return e;
}

CloudError CloudError::transport(QNetworkReply::NetworkError code, const QString &description)
{
    CloudError e(Kind::transport);
    e.m_network = code;
    e.m_text = description;
    qCInfo(cloudLog) << "request failed:" << int(code) << description;
    return e;
}

CloudError CloudError::decoding(const QString &description)
{
    CloudError e(Kind::decoding);
    e.m_text = description;
    qCInfo(cloudLog) << "answer not read:" << description;
    return e;
}

CloudError CloudError::unexpectedAnswer()
{
    // Goes through decoding() for the kind and the log entry; m_key then makes message() choose
    // its own text over the general one.
    CloudError e = decoding(u"not the server's confirmation"_s);
    e.m_key = u"cloud.err.answer"_s;
    return e;
}

namespace {

// The network layer's failures in the user's words: what the user can tell apart and do something about.
QString transportMessage(QNetworkReply::NetworkError code)
{
    switch (code) {
    case QNetworkReply::TimeoutError:
    // Qt ends an aborted request with this code; to the user that is the same as a time-out.
    case QNetworkReply::OperationCanceledError:
        return L(u"cloud.err.noAnswer"_s);
    case QNetworkReply::HostNotFoundError:
        return L(u"cloud.err.noHost"_s);
    case QNetworkReply::SslHandshakeFailedError:
    case QNetworkReply::TooManyRedirectsError:
    case QNetworkReply::InsecureRedirectError:
        return L(u"cloud.err.secure"_s);
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyConnectionClosedError:
    case QNetworkReply::ProxyNotFoundError:
    case QNetworkReply::ProxyTimeoutError:
    case QNetworkReply::ProxyAuthenticationRequiredError:
        return L(u"cloud.err.proxy"_s);
    // A refused connection, a lost network and other codes not named above land here.
    default:
        return L(u"cloud.err.unreachable"_s);
    }
}

} // namespace

QString CloudError::message() const
{
    switch (m_kind) {
    case Kind::http:
        // No status at all: an answer that lacked what it must hold.
        if (m_status <= 0)
            return L(u"cloud.err.unreadable"_s);
        // 404 uses "cloud.err.status" and 503 "cloud.err.status5xx"; the number takes the place of
        // "%@" in either.
        return L(m_status >= 500 ? u"cloud.err.status5xx"_s : u"cloud.err.status"_s)
            .replace(u"%@"_s, QString::number(m_status));
    case Kind::server: {
        // A code the string table does not know is named after the user's words, for whoever helps them.
        const QString key = "acc.err."_L1 + m_text;
        const QString text = L(key);
        // L() gives an unknown key back unchanged, which is how a missing entry is noticed.
        return text == key ? L(u"cloud.err.refused"_s).replace(u"%@"_s, m_text) : text;
    }
    case Kind::conflict:
        return L(u"cloud.err.conflict"_s);
    case Kind::badURL:
        return L(u"cloud.err.url"_s);
    case Kind::certChanged:
        return L(u"cloud.err.cert"_s);
    case Kind::certUntrusted:
        return L(u"cloud.err.untrusted"_s);
    case Kind::transport:
        return transportMessage(m_network);
    case Kind::decoding:
        return L(m_key.isEmpty() ? u"cloud.err.unreadable"_s : m_key);
    }
    // Each kind returns above; a kind added without its own case would end here.
    return L(u"cloud.err.unreachable"_s);
}
