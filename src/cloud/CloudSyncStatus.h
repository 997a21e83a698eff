#pragma once

#include <QDateTime>
#include <QMetaType>
#include <QString>

// What the sync engine of a profile shows beside it: synced at a time, offline with the last error, off,
// syncing, a new sign-in needed, a server whose certificate no longer matches the pin (nothing is sent to
// it until the user trusts the new one), a keyring that could not give the sign-in (locked, missing), or act
// files still owed to the server. Two
// values are equal when they are the same kind with equal payloads.
class CloudSyncStatus
{
public:
    enum class Kind
    {
        ok,
        offline,
        off,
        syncing,
        needsLogin,
        certChanged,
        keychain,
        filesOwed
    };

    static CloudSyncStatus ok(const QDateTime &at) { return CloudSyncStatus(Kind::ok, at, {}); }
    // `lastSuccess`: when a pass last ended with everything done; invalid when none has since the start.
    static CloudSyncStatus offline(const QString &message, const QDateTime &lastSuccess = {})
    {
        return CloudSyncStatus(Kind::offline, lastSuccess, message);
    }
    static CloudSyncStatus off() { return CloudSyncStatus(Kind::off, {}, {}); }
    static CloudSyncStatus syncing() { return CloudSyncStatus(Kind::syncing, {}, {}); }
    static CloudSyncStatus needsLogin() { return CloudSyncStatus(Kind::needsLogin, {}, {}); }
    // `message` says why, in the interface language.
    static CloudSyncStatus keychain(const QString &message)
    {
        return CloudSyncStatus(Kind::keychain, {}, message);
    }
    // Everything went through at `at` but act files the server did not take: `count` of them, `details` one
    // line per file with its name and the server's reason.
    static CloudSyncStatus filesOwed(int count, const QString &details, const QDateTime &at)
    {
        CloudSyncStatus s(Kind::filesOwed, at, details);
        s.m_count = count;
        return s;
    }
    // `pinned` as stored, `presented` what the server shows now (the key's, else the certificate's).
    static CloudSyncStatus certChanged(const QString &pinned, const QString &presented)
    {
        CloudSyncStatus s(Kind::certChanged, {}, {});
        s.m_pinned = pinned;
        s.m_presented = presented;
        return s;
    }

    CloudSyncStatus() = default;
    Kind kind() const { return m_kind; }
    QDateTime at() const
    {
        return m_at;
    } // ok, filesOwed: when the last pass ended; offline: the last success
    // offline, keychain: the last error's description; filesOwed: the files and the server's reasons
    QString message() const { return m_message; }
    QString pinned() const { return m_pinned; } // certChanged
    QString presented() const { return m_presented; }
    int count() const { return m_count; } // filesOwed

    friend bool operator==(const CloudSyncStatus &a, const CloudSyncStatus &b)
    {
        return a.m_kind == b.m_kind && a.m_at == b.m_at && a.m_message == b.m_message &&
               a.m_pinned == b.m_pinned && a.m_presented == b.m_presented && a.m_count == b.m_count;
    }
    friend bool operator!=(const CloudSyncStatus &a, const CloudSyncStatus &b) { return !(a == b); }

private:
    CloudSyncStatus(Kind kind, const QDateTime &at, const QString &message)
        : m_kind(kind), m_at(at), m_message(message)
    {
    }

    Kind m_kind = Kind::off;
    QDateTime m_at;
    QString m_message;
    QString m_pinned;
    QString m_presented;
    int m_count = 0;
};

Q_DECLARE_METATYPE(CloudSyncStatus)
