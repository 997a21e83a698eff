/*
 * Hashes a leaf certificate over its whole DER encoding and, where possible, over its bare public
 * key, so that a pin can be compared with either. The constructor computes both: exportedKey
 * parses the DER with OpenSSL and picks the RSA or EC encoder, and fingerprint turns the bytes
 * into text. A failure on the key path yields empty bytes, which leaves the certificate's
 * fingerprint alone to match.
 */
#include "CertificatePin.h"

#include <QCryptographicHash>

#include <openssl/bn.h>
#include <openssl/core_names.h>
#include <openssl/evp.h>
#include <openssl/x509.h>

#include <memory>

namespace {

struct X509Free
{
    void operator()(X509 *x) const { X509_free(x); }
};
struct BnFree
{
    void operator()(BIGNUM *b) const { BN_free(b); }
};

QByteArray rsaPublicKey(EVP_PKEY *key)
{
    // i2d_PublicKey writes an RSA key as the PKCS #1 RSAPublicKey structure.
    unsigned char *out = nullptr;
    // Given a null pointer, OpenSSL allocates the buffer itself, so it is copied and then freed
    // here.
    const int length = i2d_PublicKey(key, &out);
    if (length <= 0)
        return {};
    QByteArray bytes(reinterpret_cast<const char *>(out), length);
    OPENSSL_free(out);
    return bytes;
}

QByteArray ecPoint(EVP_PKEY *key)
{
    // Only the curves the other platforms can export; the point is always written uncompressed, whatever
    // form the certificate carried it in.
    char group[64] = {};
    size_t groupLength = 0;
    if (EVP_PKEY_get_utf8_string_param(key, OSSL_PKEY_PARAM_GROUP_NAME, group, sizeof group, &groupLength) !=
        1)
        return {};
    const QByteArray name(group, static_cast<qsizetype>(groupLength));
    if (name != "prime256v1" && name != "secp384r1" && name != "secp521r1")
        return {};
    BIGNUM *rawX = nullptr;
    BIGNUM *rawY = nullptr;
    const bool haveX = EVP_PKEY_get_bn_param(key, OSSL_PKEY_PARAM_EC_PUB_X, &rawX) == 1;
    const bool haveY = EVP_PKEY_get_bn_param(key, OSSL_PKEY_PARAM_EC_PUB_Y, &rawY) == 1;
    // Owned before the check, so one coordinate is freed even when the other is missing.
    std::unique_ptr<BIGNUM, BnFree> x(rawX);
    std::unique_ptr<BIGNUM, BnFree> y(rawY);
    if (!haveX || !haveY)
        return {};
    // Rounded up to whole bytes: 521 bits give 66, hence a point of 133 bytes.
    const int size = (EVP_PKEY_get_bits(key) + 7) / 8;
    QByteArray point(1 + 2 * size, '\0');
    point[0] = 0x04;
    auto *p = reinterpret_cast<unsigned char *>(point.data());
    // Padding keeps leading zeros; a shorter X would otherwise shift Y and change the hash.
    if (BN_bn2binpad(x.get(), p + 1, size) != size || BN_bn2binpad(y.get(), p + 1 + size, size) != size)
        return {};
    return point;
}

} // namespace

CertificatePin::CertificatePin(const QSslCertificate &leaf) : m_certificate(fingerprint(leaf.toDer()))
{
    const QByteArray key = exportedKey(leaf);
    if (!key.isEmpty())
        m_key = fingerprint(key);
}

bool CertificatePin::matches(const QString &normalizedPin) const
{
    return !normalizedPin.isEmpty() && (normalizedPin == observed() || normalizedPin == m_certificate);
}

QByteArray CertificatePin::exportedKey(const QSslCertificate &leaf)
{
    const QByteArray der = leaf.toDer();
    const auto *p = reinterpret_cast<const unsigned char *>(der.constData());
    std::unique_ptr<X509, X509Free> cert(d2i_X509(nullptr, &p, der.size()));
    if (!cert)
        return {};
    // Borrowed from the certificate: not freed here, and valid only while cert lives.
    EVP_PKEY *key = X509_get0_pubkey(cert.get());
    if (!key)
        return {};
    switch (EVP_PKEY_get_base_id(key)) {
    case EVP_PKEY_RSA:
        return rsaPublicKey(key);
    case EVP_PKEY_EC:
        return ecPoint(key);
    default:
        return {};
    }
}

QString CertificatePin::fingerprint(const QByteArray &bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex().toUpper());
}
