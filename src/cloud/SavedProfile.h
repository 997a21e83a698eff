#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>
#include <optional>

// One online profile: an account (e-mail) on one server (address). Both are compared exactly; the e-mail is
// lower-cased by Profiles::remember, not here.
struct SavedProfile
{
    QString url;
    QString email;

    // "url|email": the profile's identity in lists, workspaces, settings keys and keychain accounts.
    QString id() const;
    // The profile's case file and task file in the storage root.
    QString file() const;
    QString taskFile() const;
    // The short label of the profile's server.
    QString host() const;
    // Whether another of `saved` has this e-mail (in any letter case) and the same short label, so that the
    // two would look alike.
    bool hasTwinIn(const QList<SavedProfile> &saved) const;
    // The label of the profile's server among `saved`: host(), or where a twin would look alike, the address
    // without its scheme (host and port, and the path if it has one), or the whole address if that does not
    // tell them apart either.
    QString hostAmong(const QList<SavedProfile> &saved) const;

    QJsonObject toJson() const;
    // Both keys are required and must be texts.
    static std::optional<SavedProfile> fromJson(const QJsonValue &value);

    // The id with every character that is neither a letter nor a number (of any script) replaced by "_".
    static QString sanitized(const QString &id);

    friend bool operator==(const SavedProfile &a, const SavedProfile &b) = default;
};

size_t qHash(const SavedProfile &p, size_t seed = 0);
