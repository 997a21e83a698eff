#pragma once

#include "CloudError.h"
#include "CourtCase.h"
#include "SavedProfile.h"
#include "TrustCheck.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class Workspace;
class WorkspaceManager;

// What changes which online profiles exist and what they hold: signing in (or registering), copying cases
// with their act files from one workspace into another, and removing a profile with everything it keeps on
// this computer. They work on the workspace manager's profiles and workspaces.
//
// Main thread only; only the network requests wait.
class ProfileActions : public QObject
{
    Q_OBJECT
public:
    struct SignInResult
    {
        std::optional<SavedProfile> profile; // the signed-in profile: the address and the lower-cased e-mail
        // The server's answer when it refused; a server that could not be trusted (CloudError::certUntrusted)
        // carries the fingerprint the user may confirm.
        std::optional<CloudError> error;
        QString message; // what to show when it failed
        bool ok() const { return profile.has_value(); }
    };

    // The confirmation asked before a copy: message, informative text and the two buttons; only the first one
    // goes on.
    struct CopyQuestion
    {
        QString message;
        QString info;
        QString confirm;
        QString cancel;
    };
    using Confirm = std::function<bool(const CopyQuestion &)>;

    explicit ProfileActions(WorkspaceManager *manager, QObject *parent = nullptr);
    ~ProfileActions() override;

    // The application's, over WorkspaceManager::shared().
    static ProfileActions &shared();

    // The authorities a sign-in (and a removal's sign-out) trusts; the system's unless set.
    void setTrust(TrustCheck trust) { m_trust = std::move(trust); }
    const TrustCheck &trust() const { return m_trust; }
    // How the copy confirmation is asked (a modal question of the interface). Without one nothing is copied.
    void setConfirm(Confirm confirm) { m_confirm = std::move(confirm); }

    // Signs in to `url` as `email` (sent as entered; the profile keeps it lower-cased), or registers first.
    // Stores the session, the server's pin, the profile and (with `remember`) the password, and restarts the
    // sync of the profile's workspace when it is open. A server with no pin is talked to only when the system
    // trusts it or `confirmedFingerprint` names it (the user confirmed what an earlier certUntrusted or
    // certChanged showed; it then replaces the stored pin); what the connection was checked against becomes
    // the pin. On any failure nothing is stored.
    QCoro::Task<SignInResult> signIn(QString url, QString email, QString password, bool registerFirst,
                                     bool remember, QString confirmedFingerprint = {});

    // Copies the cases, act files included, into the workspace of `to` (an unknown id is the local database),
    // as one change of its list. Cases keep their ids, so copying again updates the earlier copies. Answers
    // the number of cases given, or 0 when the target is the source.
    QCoro::Task<int> copy(QList<CourtCase> cases, std::shared_ptr<Workspace> from, QString to);
    // Asks first; the copy then runs on its own and ends with a toast.
    void confirmCopy(QList<CourtCase> cases, std::shared_ptr<Workspace> from, QString to);

    // Signs the profile out on the server (whatever the answer) and removes its queues, files, credentials
    // and its place in the saved list. The act files, the server's data and the server's pin stay. Does
    // nothing for "local" or an id that is not saved.
    QCoro::Task<> remove(QString id);
    // The changes of a profile this computer has not sent yet: queued case uploads and deletions and task
    // deletions. Removing the profile would lose them.
    static int unsentChanges(const QString &id);

    // The name the copy texts give a profile: its e-mail, or the local database's name.
    QString targetName(const QString &id) const;

Q_SIGNALS:
    // A confirmed copy has ended and its toast is raised.
    void copyFinished(int count, const QString &to);
    void removed(const QString &id);

private:
    QCoro::Task<> runConfirmedCopy(QList<CourtCase> cases, std::shared_ptr<Workspace> from, QString to);
    // Whatever the stores hold for a profile on this computer: queues, tombstones, task file.
    static void dropSyncState(const SavedProfile &profile);

    QPointer<WorkspaceManager> m_manager;
    TrustCheck m_trust;
    Confirm m_confirm;
    QSet<QString> m_removing;
};
