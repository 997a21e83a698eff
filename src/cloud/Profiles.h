#pragma once

#include "SavedProfile.h"

#include <QList>
#include <QString>
#include <optional>

// The saved online profiles, kept in the application settings under "savedProfiles" as compact JSON text;
// each profile's remembered password is in the keychain ("pw:" + profile id). No state of its own: every
// call reads and writes the settings directly.
class Profiles
{
public:
    // In stored order; empty when the value is missing or any entry lacks "url" or "email".
    static QList<SavedProfile> all();
    // Replaces the stored list; false when the settings file could not be written.
    static bool write(const QList<SavedProfile> &list);

    // Appends {url, lower-cased e-mail} unless an equal profile is saved already; false when the settings
    // file could not be written.
    static bool remember(const QString &url, const QString &email);

    static QString passwordAccount(const QString &profileId) { return QStringLiteral("pw:") + profileId; }
    static QString key() { return QStringLiteral("savedProfiles"); }
};
