#pragma once

#include "CertificatePin.h"

#include <QFuture>
#include <QList>
#include <QSslCertificate>
#include <QString>
#include <optional>

// Whether a server may be talked to. The system's part is the standard evaluation of the chain the server
// presented: a valid chain to a trusted authority, for a server certificate, naming the host. The trusted
// authorities are the system's, unless a test names its own.
//
// The decision for one connection, given the pin (normalised; empty when none is stored or confirmed):
// - a pin that names the leaf's key or certificate: accepted, whatever the system says;
// - otherwise the system's evaluation decides; a refusal is a changed certificate when a pin was given, and
// an
//   untrusted one when not (there is no trust on first sight: the user confirms a fingerprint instead);
// - an empty chain is refused.
class TrustCheck
{
public:
    enum class Verdict
    {
        accept,
        mismatch,
        untrusted,
        noChain
    };

    TrustCheck() = default; // the system's authorities
    static TrustCheck withAuthorities(const QList<QSslCertificate> &authorities);

    // Waits for the system's authorities when they are still being read.
    QList<QSslCertificate> authorities() const;
    // The authorities, for awaiting: the system's are read from disk once per process, on a worker (a fifth
    // of a second of CPU for a usual store, too long for the main thread); a test's are ready at once.
    QFuture<QList<QSslCertificate>> loaded() const;

    // The standard evaluation of `chain` (leaf first, then whatever else the server sent) for `host`.
    bool evaluate(const QList<QSslCertificate> &chain, const QString &host) const;

    // `systemTrusts` is asked for only when the pin does not decide.
    template <typename Evaluate>
    static Verdict decide(const QList<QSslCertificate> &chain, const QString &pin, Evaluate &&systemTrusts);

private:
    std::optional<QList<QSslCertificate>> m_authorities;
};

template <typename Evaluate>
TrustCheck::Verdict TrustCheck::decide(const QList<QSslCertificate> &chain, const QString &pin,
                                       Evaluate &&systemTrusts)
{
    if (chain.isEmpty() || chain.first().isNull())
        return Verdict::noChain;
    if (CertificatePin(chain.first()).matches(pin))
        return Verdict::accept;
    if (systemTrusts())
        return Verdict::accept;
    return pin.isEmpty() ? Verdict::untrusted : Verdict::mismatch;
}
