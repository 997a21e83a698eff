#pragma once

#include "CourtCase.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QUuid>

// The offline queue of one online profile: the cases still to upload, the cases still to delete on the server
// and the act files already uploaded. It lives in the application settings under the profile's id, so a quit
// or a crash right after an edit loses nothing that the server has not seen.
//
// Main thread only.
class CaseQueue
{
public:
    // Loads the queue of a profile id (the id exactly as the saved profile gives it).
    explicit CaseQueue(QString profileId);

    static QString putKey(const QString &profileId);           // "pendingPut:" + id
    static QString deleteKey(const QString &profileId);        // "pendingDelete:" + id
    static QString uploadedKey(const QString &profileId);      // "uploaded:" + id
    static QString baseKey(const QString &profileId);          // "pendingBase:" + id
    static QString deletedAtKey(const QString &profileId);     // "pendingDeleteAt:" + id
    static QString sentDeletionsKey(const QString &profileId); // "deletedHere:" + id
    static QString owedKey(const QString &profileId);          // "owedFiles:" + id
    // How long a sent deletion is remembered: a case that has not come back by then is taken as gone.
    static constexpr int sentDeletionDays = 90;
    // The ids under a settings key: anything but an array of texts reads as none; texts that are not UUIDs
    // are dropped.
    static QSet<QUuid> loadSet(const QString &key);
    // Removes the profile's case keys from the settings.
    static void removeKeys(const QString &profileId);

    const QString &profileId() const { return m_profileId; }
    const QSet<QUuid> &pendingPut() const { return m_put; }
    const QSet<QUuid> &pendingDelete() const { return m_delete; }
    const QSet<QString> &uploaded() const { return m_uploaded; }
    bool isEmpty() const { return m_put.isEmpty() && m_delete.isEmpty(); }
    // The server's version a queued edit or deletion started from; none for a case the server never had.
    std::optional<CourtCase> base(const QUuid &id) const;
    bool hasBase(const QUuid &id) const { return m_base.contains(id); }
    // The queued edit now starts from this server version (after a merge with it); none: treat as new.
    void setBase(const QUuid &id, std::optional<CourtCase> base);
    // When a queued deletion was made, by this computer's clock.
    std::optional<QDateTime> deletedAt(const QUuid &id) const;

    // Queues the difference between two case lists: a new or changed case (any field, `updated` included) for
    // upload, a vanished one for deletion; an id is never in both queues. A case not queued before keeps its
    // old version as the base of the edit. Returns whether a queue changed.
    bool record(const QList<CourtCase> &before, const QList<CourtCase> &after);
    void queuePut(const QUuid &id);
    void dropPut(const QUuid &id);
    void dropDelete(const QUuid &id);
    // Remembers an uploaded act file and writes that set at once.
    void addUploaded(const QString &name);

    // An act file the server did not take: owed until it goes up, no case names it any more, or its file is
    // gone here. One whose refusal may pass is tried again once `next` has come, each failure doubling the
    // pause; one refused as it is (`refused`), with its case's next change. Written at once, like the
    // uploaded files.
    struct OwedFile
    {
        QString shown;  // the name the user gave the act
        QString reason; // what the server said, in the user's words
        int tries = 0;
        QDateTime next;
        bool refused = false;
    };
    static constexpr int firstOwedPauseSecs = 30;
    static constexpr int longestOwedPauseSecs = 3600;
    const QHash<QString, OwedFile> &owedFiles() const { return m_owed; }
    // Another failure of the file `name`: the pause before the next try doubles.
    void owe(const QString &name, const QString &shown, const QString &reason, bool refused);
    // No longer owed (delivered, or not wanted any more); false when it was not.
    bool settle(const QString &name);

    // Cases whose deletion this computer sent: one that comes back was changed on another computer after it
    // was deleted here, and the user is told. Kept until then, until the case is back here by the user's own
    // doing, or for sentDeletionDays; written with the queue.
    const QHash<QUuid, QDateTime> &sentDeletions() const { return m_sent; }
    void addSentDeletion(const QUuid &id);
    // Forgets a sent deletion; false when there was none.
    bool takeSentDeletion(const QUuid &id);

    // Writes both id queues, the bases and the sent deletions when they differ from what was last written;
    // false when the settings could not be written (the queue stays marked for the next try).
    bool persist();
    bool needsPersist() const { return m_dirty || m_baseDirty || m_sentDirty; }

    // The profile is gone: nothing is written from now on.
    void close() { m_closed = true; }
    bool isClosed() const { return m_closed; }

private:
    void forget(const QUuid &id);
    bool persistBases();
    bool persistSent();
    void persistOwed();

    QString m_profileId;
    QSet<QUuid> m_put;
    QSet<QUuid> m_delete;
    QSet<QString> m_uploaded;
    QHash<QUuid, CourtCase> m_base;
    QHash<QUuid, QDateTime> m_deletedAt;
    QHash<QUuid, QDateTime> m_sent;
    QHash<QString, OwedFile> m_owed;
    bool m_dirty = false;
    bool m_baseDirty = false;
    bool m_sentDirty = false;
    bool m_closed = false;
};
