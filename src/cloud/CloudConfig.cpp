/*
 * Builds the settings of a connection from three sources: the profile gives the address and
 * e-mail, the keychain the token, the application settings the pin. Both load() and store() wait
 * for the keychain before they touch the settings. The pin is kept as it was given and goes
 * through normalize() when it is to be compared or shown.
 */
#include "CloudConfig.h"

#include "Keychain.h"
#include "Settings.h"

#include <QTextBoundaryFinder>
#include <QUrl>

using namespace Qt::Literals::StringLiterals;

#ifndef PELLANOR_DEFAULT_SERVER
#define PELLANOR_DEFAULT_SERVER "https://cloud.pellanor.example:8787"
#endif
#ifndef PELLANOR_FORMER_SERVERS
#define PELLANOR_FORMER_SERVERS ""
#endif

namespace {

// 0-9 and A-F, and their full-width forms (kept as they are, so such a pin never matches a fingerprint).
bool isHexDigit(char16_t c)
{
    return (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'F') || (c >= 0xFF10 && c <= 0xFF19) ||
           (c >= 0xFF21 && c <= 0xFF26);
}

} // namespace

QCoro::Task<CloudConfig::Loaded> CloudConfig::load(SavedProfile profile)
{
    const Keychain::Answer token = co_await Keychain::read(sessionAccount(profile.id()));
    Loaded out;
    out.cfg.url = profile.url;
    out.cfg.email = profile.email;
    // No entry and a failed read both leave the token empty; `error` and `keychainHung` carry what
    // the keychain reported.
    out.cfg.token = token.value.value_or(QString());
    out.cfg.fingerprint = Settings::app().string(pinKey(profile.url));
    out.error = token.error;
    out.keychainHung = token.hung;
    co_return out;
}

QCoro::Task<std::optional<QString>> CloudConfig::store(CloudConfig cfg)
{
    // load() finds this entry only when the profile's id() is the same text: address, "|", e-mail.
    const Keychain::Answer a =
        co_await Keychain::write(sessionAccount(cfg.url + u'|' + cfg.email), cfg.token);
    if (!a.ok)
        co_return a.error;
    Settings::app().setValue(pinKey(cfg.url), cfg.fingerprint);
    co_return std::nullopt;
}

bool CloudConfig::isLoggedIn() const
{
    const QUrl parsed(url, QUrl::StrictMode);
    return parsed.isValid() && !parsed.host().isEmpty() && !token.isEmpty();
}

// "ab:c 0g" becomes "AB:C 0G" and then "ABC0": digits stay, all else is dropped.
QString CloudConfig::normalize(const QString &fingerprint)
{
    const QString upper = fingerprint.toUpper();
    QString out;
    out.reserve(upper.size());
    // A character is a digit only when it stands alone, not with a combining mark on it.
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, upper);
    qsizetype start = 0;
    while (start < upper.size()) {
        qsizetype end = finder.toNextBoundary();
        // The finder returns -1 when it has no further boundary; taking the rest keeps the loop
        // moving forward.
        if (end <= start)
            end = upper.size();
        if (end - start == 1 && isHexDigit(upper.at(start).unicode()))
            out += upper.at(start);
        start = end;
    }
    return out;
}

QString CloudConfig::pretty(const QString &fingerprint)
{
    const QString n = normalize(fingerprint);
    QStringList pairs;
    // "AB12C" gives "AB:12:C": with an odd count the last digit stands alone.
    for (qsizetype i = 0; i < n.size(); i += 2)
        pairs.append(n.mid(i, 2));
    return pairs.join(u':');
}

QString CloudConfig::normalizedFingerprint() const
{
    return normalize(fingerprint);
}

QString CloudConfig::prettyFingerprint() const
{
    return pretty(fingerprint);
}

QString CloudConfig::defaultURL()
{
    return QStringLiteral(PELLANOR_DEFAULT_SERVER);
}

QStringList CloudConfig::oldURLs()
{
    return QStringLiteral(PELLANOR_FORMER_SERVERS).split(u'\n', Qt::SkipEmptyParts);
}
