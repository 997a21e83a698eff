#pragma once

#include "CourtCase.h"

#include <QNetworkReply>
#include <QString>
#include <optional>

// Why a request to the server failed. The server client's own failures are `http`, `server`, `conflict`,
// `badURL`, `certChanged` and `certUntrusted`; `transport` carries a failure of the network underneath (no
// network, time-out, refused connection), and `decoding` an answer whose records could not be read.
//
// message() is always the user's words in the interface language; what the network layer or the reader said
// is kept as detail() and written to the log, never shown.
class CloudError
{
public:
    enum class Kind
    {
        http,
        server,
        conflict,
        badURL,
        certChanged,
        certUntrusted,
        transport,
        decoding
    };

    static CloudError http(int status);
    static CloudError server(const QString &code);
    static CloudError conflict(std::optional<CourtCase> serverCopy);
    static CloudError badURL();
    // A server that no longer matches the stored pin: refused before anything was sent. `fingerprint` is what
    // it presents now (the key's, else the certificate's), `certificateFingerprint` its certificate's.
    static CloudError certChanged(const QString &fingerprint = {},
                                  const QString &certificateFingerprint = {});
    // A server with no pin that the system does not trust: the connection was refused before anything was
    // sent. `fingerprint` is what the user must confirm to pin it (the key's, else the certificate's),
    // `certificateFingerprint` the certificate's; `description` says why the system refused it.
    static CloudError certUntrusted(const QString &fingerprint, const QString &certificateFingerprint,
                                    const QString &description);
    static CloudError transport(QNetworkReply::NetworkError code, const QString &description);
    static CloudError decoding(const QString &description);
    // A success status whose body is not the server's own confirmation (a proxy's or gateway's page): a
    // `decoding` error with its text in the interface language.
    static CloudError unexpectedAnswer();

    Kind kind() const { return m_kind; }
    int status() const { return m_status; }                                // http
    QString code() const { return m_text; }                                // server
    const std::optional<CourtCase> &serverCopy() const { return m_case; }  // conflict
    QString fingerprint() const { return m_fingerprint; }                  // certUntrusted, certChanged
    QString certificateFingerprint() const { return m_certificate; }       // certUntrusted, certChanged
    QNetworkReply::NetworkError networkError() const { return m_network; } // transport

    // The text shown to the user.
    QString message() const;
    // What the layer underneath said (transport, decoding, certUntrusted), for the log.
    QString detail() const { return m_text; }

    friend bool operator==(const CloudError &a, const CloudError &b) = default;

private:
    explicit CloudError(Kind kind) : m_kind(kind) {}

    Kind m_kind;
    int m_status = 0;
    QString m_text;
    QString m_key; // a message of its own (unexpectedAnswer)
    std::optional<CourtCase> m_case;
    QString m_fingerprint;
    QString m_certificate;
    QNetworkReply::NetworkError m_network = QNetworkReply::NoError;
};
