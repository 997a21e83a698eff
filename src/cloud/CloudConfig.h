#pragma once

#include "SavedProfile.h"

#include <QCoroTask>
#include <QString>
#include <QStringList>
#include <optional>

// The connection settings of one profile, built on demand from the stored items: the session token lives in
// the keychain ("session:" + profile id), the pinned server fingerprint in the application settings
// ("fp:" + server address, shared by every profile on that server).
struct CloudConfig
{
    QString url;
    QString email;
    QString token;       // empty when signed out
    QString fingerprint; // the pin as stored: hexadecimal digits, maybe lower case or with separators

    // The profile's settings, read without blocking the caller while the keychain answers; `error` says why
    // the keychain could not be read (the token is then empty).
    struct Loaded;
    static QCoro::Task<Loaded> load(SavedProfile profile);

    // Stores the token (an empty one deletes it), then the pin as it is, also when empty, without blocking
    // the caller. Stops at the first failure: the keychain's reason when it could not take the token (the pin
    // is then left as it was), else nothing.
    static QCoro::Task<std::optional<QString>> store(CloudConfig cfg);

    // The address has a host and there is a token.
    bool isLoggedIn() const;
    // Upper case, hexadecimal digits only: the form every pin comparison uses.
    QString normalizedFingerprint() const;
    // The normalised pin in pairs joined by ":".
    QString prettyFingerprint() const;

    static QString normalize(const QString &fingerprint);
    static QString pretty(const QString &fingerprint);

    // Settings of the build.
    static QString defaultURL();
    static QStringList oldURLs();

    static QString pinKey(const QString &url) { return QStringLiteral("fp:") + url; }
    static QString sessionAccount(const QString &profileId) { return QStringLiteral("session:") + profileId; }

    friend bool operator==(const CloudConfig &a, const CloudConfig &b) = default;
};

struct CloudConfig::Loaded
{
    CloudConfig cfg;
    QString error;
    bool keychainHung = false; // the keyring did not answer in time
};
