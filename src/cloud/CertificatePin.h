#pragma once

#include <QSslCertificate>
#include <QString>
#include <optional>

// The fingerprints of a server's leaf certificate in the form pins are stored in: SHA-256, 64 upper-case
// hexadecimal digits. The certificate's is taken over its DER encoding; the key's over the key as the
// platform exports it (PKCS #1 RSAPublicKey for RSA, the uncompressed point 04‖X‖Y for the NIST curves),
// not over the SubjectPublicKeyInfo. Other keys have no key fingerprint.
class CertificatePin
{
public:
    explicit CertificatePin(const QSslCertificate &leaf);

    QString certificateFingerprint() const { return m_certificate; }
    std::optional<QString> keyFingerprint() const { return m_key; }
    // What a pin made from this server would hold: the key's fingerprint, else the certificate's.
    QString observed() const { return m_key.value_or(m_certificate); }

    // A pin (already normalised) names this certificate by either fingerprint. An empty pin names nothing.
    bool matches(const QString &normalizedPin) const;

    // The exported key bytes the key fingerprint is taken over; empty when the key has no such form.
    static QByteArray exportedKey(const QSslCertificate &leaf);
    static QString fingerprint(const QByteArray &bytes);

private:
    QString m_certificate;
    std::optional<QString> m_key;
};
