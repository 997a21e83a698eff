#include "CloudError.h"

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
    return e;
}

CloudError CloudError::transport(QNetworkReply::NetworkError code, const QString &description)
{
    CloudError e(Kind::transport);
    e.m_network = code;
    e.m_text = description;
    return e;
}

CloudError CloudError::decoding(const QString &description)
{
    CloudError e(Kind::decoding);
    e.m_text = description;
    return e;
}

CloudError CloudError::unexpectedAnswer()
{
    return decoding(L(u"cloud.err.answer"_s));
}

QString CloudError::message() const
{
    switch (m_kind) {
    case Kind::http:
        return L(u"err.http"_s) + u' ' + QString::number(m_status);
    case Kind::server: {
        // A code the string table does not know is shown as the server sent it.
        const QString key = "acc.err."_L1 + m_text;
        const QString text = L(key);
        return text == key ? m_text : text;
    }
    case Kind::conflict:
        return L(u"cloud.err.conflict"_s);
    case Kind::badURL:
        return L(u"cloud.err.url"_s);
    case Kind::certChanged:
        return L(u"cloud.err.cert"_s);
    case Kind::certUntrusted:
    case Kind::transport:
    case Kind::decoding:
        return m_text;
    }
    return m_text;
}
