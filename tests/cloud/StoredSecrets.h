#pragma once

// What the tests put into the keychain and read back from it, through the application's own calls, each
// awaited here in an event loop of its own.

#include "CloudConfig.h"
#include "Keychain.h"
#include "Profiles.h"

#include <QCoroTask>

namespace StoredSecrets {

inline std::optional<QString> get(const QString &account)
{
    return QCoro::waitFor(Keychain::read(account)).value;
}

// Replaces the account's item (an empty value deletes it); false, with the reason in *error, when it failed.
inline bool set(const QString &account, const QString &value, QString *error = nullptr)
{
    const Keychain::Answer a = QCoro::waitFor(Keychain::write(account, value));
    if (error)
        *error = a.error;
    return a.ok;
}

inline CloudConfig config(const SavedProfile &profile)
{
    return QCoro::waitFor(CloudConfig::load(profile)).cfg;
}

inline bool save(const CloudConfig &cfg, QString *error = nullptr)
{
    const std::optional<QString> failed = QCoro::waitFor(CloudConfig::store(cfg));
    if (error)
        *error = failed.value_or(QString());
    return !failed;
}

// The profile's remembered password; an empty one counts as none.
inline std::optional<QString> password(const SavedProfile &profile)
{
    const std::optional<QString> stored = get(Profiles::passwordAccount(profile.id()));
    return stored && !stored->isEmpty() ? stored : std::nullopt;
}

} // namespace StoredSecrets
