#pragma once

#include "SavedProfile.h"

#include <QList>
#include <QString>
#include <optional>

// The saved online profiles, kept in the application settings under "savedProfiles" as compact JSON text,
// and each profile's remembered password in the keychain ("pw:" + profile id). No state of its own: every
// call reads and writes the stores directly.
class Profiles
{
public:
    // In stored order; empty when the value is missing or any entry lacks "url" or "email".
    static QList<SavedProfile> all();
    // Replaces the stored list; false when the settings file could not be written.
    static bool write(const QList<SavedProfile> &list);

    // Appends {url, lower-cased e-mail} unless an equal profile is saved already. A present password replaces
    // the remembered one (an empty one deletes it); an absent one leaves it. False, with the reason in
    // *error, when the keychain could not take the password.
    [[nodiscard]] static bool remember(const QString &url, const QString &email,
                                       const std::optional<QString> &password, QString *error = nullptr);

    // The remembered password; an empty one counts as none.
    static std::optional<QString> password(const SavedProfile &profile);

    // Drops every equal entry and deletes the profile's password and session token. The server's pin, the
    // profile's files and its sync settings stay. False when a credential could not be deleted.
    [[nodiscard]] static bool forget(const SavedProfile &profile, QString *error = nullptr);

    static QString passwordAccount(const QString &profileId) { return QStringLiteral("pw:") + profileId; }
    static QString key() { return QStringLiteral("savedProfiles"); }
};
