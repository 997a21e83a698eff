#pragma once

#include <QDateTime>
#include <QMetaType>
#include <QString>

// What the sync engine of a profile shows beside it: synced at a time, offline with the last error, off,
// syncing, or a new sign-in needed. Two values are equal when they are the same kind with equal payloads.
class CloudSyncStatus
{
public:
    enum class Kind
    {
        ok,
        offline,
        off,
        syncing,
        needsLogin
    };

    static CloudSyncStatus ok(const QDateTime &at) { return CloudSyncStatus(Kind::ok, at, {}); }
    static CloudSyncStatus offline(const QString &message)
    {
        return CloudSyncStatus(Kind::offline, {}, message);
    }
    static CloudSyncStatus off() { return CloudSyncStatus(Kind::off, {}, {}); }
    static CloudSyncStatus syncing() { return CloudSyncStatus(Kind::syncing, {}, {}); }
    static CloudSyncStatus needsLogin() { return CloudSyncStatus(Kind::needsLogin, {}, {}); }

    CloudSyncStatus() = default;
    Kind kind() const { return m_kind; }
    QDateTime at() const { return m_at; }         // ok: when the last pass ended
    QString message() const { return m_message; } // offline: the last error's description

    friend bool operator==(const CloudSyncStatus &a, const CloudSyncStatus &b)
    {
        return a.m_kind == b.m_kind && a.m_at == b.m_at && a.m_message == b.m_message;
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
};

Q_DECLARE_METATYPE(CloudSyncStatus)
