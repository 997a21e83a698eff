/*
 * Verifies a server's chain for a host with OpenSSL, working on certificates converted from Qt's.
 * evaluate() loads the authorities into a store, takes the first certificate as the leaf and the
 * others as helpers for building the path, then requires the server purpose and a matching name or
 * address. The system's authorities come from one shared background read: authorities() blocks on
 * it, loaded() hands out its future.
 */
#include "TrustCheck.h"

#include <QHostAddress>
#include <QSslConfiguration>
#include <QUrl>
#include <QtConcurrent/QtConcurrentRun>

#include <openssl/x509.h>
#include <openssl/x509_vfy.h>
#include <openssl/x509v3.h>

#include <memory>

namespace {

struct X509Free
{
    void operator()(X509 *x) const { X509_free(x); }
};
struct StoreFree
{
    void operator()(X509_STORE *s) const { X509_STORE_free(s); }
};
struct StackFree
{
    // Frees the certificates along with the stack, so the stack must own each one pushed.
    void operator()(STACK_OF(X509) * s) const { sk_X509_pop_free(s, X509_free); }
};
struct ContextFree
{
    void operator()(X509_STORE_CTX *c) const { X509_STORE_CTX_free(c); }
};

std::unique_ptr<X509, X509Free> toX509(const QSslCertificate &cert)
{
    const QByteArray der = cert.toDer();
    // d2i_X509 moves the pointer it is given, hence this separate one; bytes it cannot decode give
    // null.
    const auto *p = reinterpret_cast<const unsigned char *>(der.constData());
    return std::unique_ptr<X509, X509Free>(d2i_X509(nullptr, &p, der.size()));
}

QFuture<QList<QSslCertificate>> systemAuthorities()
{
    static const QFuture<QList<QSslCertificate>> reading =
        QtConcurrent::run([] { return QSslConfiguration::systemCaCertificates(); });
    return reading;
}

} // namespace

TrustCheck TrustCheck::withAuthorities(const QList<QSslCertificate> &authorities)
{
    TrustCheck t;
    t.m_authorities = authorities;
    return t;
}

QList<QSslCertificate> TrustCheck::authorities() const
{
    return m_authorities ? *m_authorities : systemAuthorities().result();
}

QFuture<QList<QSslCertificate>> TrustCheck::loaded() const
{
    if (!m_authorities)
        return systemAuthorities();
    return QtFuture::makeReadyFuture<QList<QSslCertificate>>(QList<QSslCertificate>(*m_authorities));
}

bool TrustCheck::evaluate(const QList<QSslCertificate> &chain, const QString &host) const
{
    if (chain.isEmpty() || host.isEmpty())
        return false;
    std::unique_ptr<X509_STORE, StoreFree> store(X509_STORE_new());
    for (const QSslCertificate &authority : authorities()) {
        // The store takes its own reference, so x may be freed here.
        if (auto x = toX509(authority))
            X509_STORE_add_cert(store.get(), x.get());
    }
    auto leaf = toX509(chain.first());
    if (!leaf)
        return false;
    std::unique_ptr<STACK_OF(X509), StackFree> others(sk_X509_new_null());
    for (qsizetype i = 1; i < chain.size(); ++i) {
        if (auto x = toX509(chain.at(i)))
            sk_X509_push(others.get(), x.release());
    }
    // Declared last and so destroyed first: the context only borrows the store, leaf and stack.
    std::unique_ptr<X509_STORE_CTX, ContextFree> context(X509_STORE_CTX_new());
    if (!context || X509_STORE_CTX_init(context.get(), store.get(), leaf.get(), others.get()) != 1)
        return false;
    X509_STORE_CTX_set_purpose(context.get(), X509_PURPOSE_SSL_SERVER);
    X509_VERIFY_PARAM *param = X509_STORE_CTX_get0_param(context.get());
    const QHostAddress address(host);
    if (!address.isNull()) {
        if (X509_VERIFY_PARAM_set1_ip_asc(param, address.toString().toLatin1().constData()) != 1)
            return false;
    } else {
        const QByteArray ace = QUrl::toAce(host);
        // An empty name would switch OpenSSL's host check off, so a host that has no ASCII form is
        // refused.
        if (ace.isEmpty() ||
            X509_VERIFY_PARAM_set1_host(param, ace.constData(), static_cast<size_t>(ace.size())) != 1)
            return false;
    }
    return X509_verify_cert(context.get()) == 1;
}
