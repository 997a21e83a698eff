#include "ProfileActions.h"

#include "ActFileCopy.h"
#include "ActFiles.h"
#include "AppPaths.h"
#include "CaseQueue.h"
#include "CaseStore.h"
#include "Clock.h"
#include "CloudClient.h"
#include "CloudConfig.h"
#include "CloudSync.h"
#include "IsoDate.h"
#include "Keychain.h"
#include "L10n.h"
#include "PlainFileName.h"
#include "Profiles.h"
#include "Settings.h"
#include "TaskSync.h"
#include "Toasts.h"
#include "Workspace.h"
#include "WorkspaceManager.h"

#include <QFile>
#include <QHash>
#include <QJsonObject>

using namespace Qt::Literals::StringLiterals;

namespace {

const QString lastProfileKey = u"lastProfile"_s;

const CourtCase *findCase(const QList<CourtCase> &cases, const QUuid &id)
{
    for (const CourtCase &c : cases)
        if (c.id == id)
            return &c;
    return nullptr;
}

// "%d" first: a name that itself holds "%d" must come through as it is.
QString fill(const QString &text, qint64 count, const QString &name)
{
    QString out = text;
    out.replace(u"%d"_s, QString::number(count));
    out.replace(u"%@"_s, name);
    return out;
}

void restoreSetting(const QString &key, const QJsonValue &value)
{
    if (value.isUndefined())
        Settings::app().remove(key);
    else
        Settings::app().setValue(key, value);
}

QString credentialFailure(const QString &reason)
{
    return reason.isEmpty() ? L(u"cloud.err.keychain"_s) : reason;
}

} // namespace

ProfileActions::ProfileActions(WorkspaceManager *manager, QObject *parent)
    : QObject(parent), m_manager(manager)
{
}

ProfileActions::~ProfileActions() = default;

ProfileActions &ProfileActions::shared()
{
    static ProfileActions *actions = new ProfileActions(&WorkspaceManager::shared());
    return *actions;
}

QString ProfileActions::targetName(const QString &id) const
{
    if (m_manager)
        for (const SavedProfile &p : m_manager->profiles())
            if (p.id() == id)
                return p.email;
    return L(u"prof.local"_s);
}

// --- signing in ---

QCoro::Task<ProfileActions::SignInResult> ProfileActions::signIn(QString url, QString email, QString password,
                                                                 bool registerFirst, bool remember,
                                                                 QString confirmedFingerprint)
{
    const QPointer<ProfileActions> self(this);
    // Taken before the first wait: the object may be gone when a later connection is made.
    const TrustCheck trust = m_trust;
    const SavedProfile profile{url, email.toLower()};
    const QString id = profile.id();

    // A fingerprint the user confirmed decides (also one that replaces a stored pin the server no longer
    // matches); else a stored pin must match (or the system trust the server); else the system's trust.
    // Awaited results and arguments are named: the compiler mishandles temporaries around co_await.
    const CloudConfig::Loaded loaded = co_await CloudConfig::load(profile);
    const CloudConfig stored = loaded.cfg;
    if (!self)
        co_return SignInResult{std::nullopt, std::nullopt, QString()};
    // A keyring that does not answer could keep nothing of this sign-in: said at once, before the server is
    // asked for a session nobody could keep.
    if (loaded.keychainHung)
        co_return SignInResult{std::nullopt, std::nullopt, loaded.error};
    const bool pinned = !stored.normalizedFingerprint().isEmpty() && confirmedFingerprint.isEmpty();
    const auto client = CloudClient::create(
        CloudConfig{url, profile.email, QString(), pinned ? stored.fingerprint : confirmedFingerprint},
        trust);

    CloudResult<QString> token;
    if (registerFirst)
        token = co_await client->registerAccount(email, password);
    else
        token = co_await client->login(email, password);
    if (!token) {
        // A first sign-in whose confirmed fingerprint the server does not show: nothing was stored for this
        // server, so nothing "changed"; the user is told what did not match.
        if (!pinned && !confirmedFingerprint.isEmpty() &&
            token.error().kind() == CloudError::Kind::certChanged)
            co_return SignInResult{std::nullopt, token.error(), L(u"cloud.err.certNotConfirmed"_s)};
        co_return SignInResult{std::nullopt, token.error(), token.error().message()};
    }

    // The connection was accepted by the pin, the system's trust or the user's confirmation: what it showed
    // is what later connections must show.
    const QString pin = pinned ? stored.fingerprint : client->observedFingerprint().value_or(QString());

    // Everything this sign-in replaces, so that a credential the keychain refuses leaves all as it was.
    const QString pwAccount = Profiles::passwordAccount(id);
    const QJsonValue pinBefore = Settings::app().value(CloudConfig::pinKey(url));
    const QJsonValue listBefore = Settings::app().value(Profiles::key());
    const Keychain::Answer before = co_await Keychain::read(pwAccount);
    const std::optional<QString> passwordBefore = before.value;
    bool passwordTouched = false;

    // The keychain is written without holding the main thread: it may be waiting for its unlock prompt.
    const CloudConfig signedIn{url, profile.email, token.value(), pin};
    std::optional<QString> failed = co_await CloudConfig::store(signedIn);
    if (!failed) {
        (void)Profiles::remember(url, profile.email);
        // Without `remember`, a password remembered by an earlier sign-in is forgotten now.
        passwordTouched = true;
        const QString keptPassword = remember ? password : QString();
        const Keychain::Answer pw = co_await Keychain::write(pwAccount, keptPassword);
        if (!pw.ok)
            failed = pw.error;
    }
    if (failed) {
        const QString sessionAccount = CloudConfig::sessionAccount(id);
        [[maybe_unused]] const Keychain::Answer undone =
            co_await Keychain::write(sessionAccount, stored.token);
        restoreSetting(CloudConfig::pinKey(url), pinBefore);
        restoreSetting(Profiles::key(), listBefore);
        if (passwordTouched) {
            const QString previous = passwordBefore.value_or(QString());
            [[maybe_unused]] const Keychain::Answer restored = co_await Keychain::write(pwAccount, previous);
        }
        // The session nobody can use any more is ended on the server too.
        const auto closing = CloudClient::create(CloudConfig{url, profile.email, token.value(), pin}, trust);
        co_await closing->post(u"api/logout"_s, QJsonObject(), true);
        co_return SignInResult{std::nullopt, std::nullopt, credentialFailure(*failed)};
    }

    if (self && m_manager) {
        m_manager->setProfiles(Profiles::all());
        m_manager->publishFiles();
        if (const auto ws = m_manager->openWorkspace(id); ws && ws->sync())
            ws->sync()->start(signedIn); // a new client with the new token, and a sync at once
    }
    co_return SignInResult{profile, std::nullopt, QString()};
}

// --- copying ---

QCoro::Task<int> ProfileActions::copy(QList<CourtCase> cases, std::shared_ptr<Workspace> from, QString to)
{
    if (!m_manager || !from)
        co_return 0;
    const std::shared_ptr<Workspace> target = m_manager->workspace(to);
    if (target->id() == from->id())
        co_return 0;

    const QPointer<ProfileActions> self(this);
    // The target as the copy found it: what changed there while act files were fetched is not overwritten.
    const QList<CourtCase> before = target->store().cases();

    QList<CourtCase> copies;
    QList<QStringList> madeFiles;
    copies.reserve(cases.size());
    madeFiles.reserve(cases.size());
    for (const CourtCase &original : cases) {
        CourtCase c = original;
        QStringList made;
        for (CaseAttachment &a : c.attachments) {
            // A name that is not plain is never looked up, fetched or copied.
            if (!a.file || !PlainFileName::isPlain(*a.file))
                continue;
            const QString stored = *a.file;
            if (!ActFileCopy::exists(stored) && from->sync()) {
                if (const std::shared_ptr<CloudClient> client = from->sync()->client()) {
                    const CloudResult<QByteArray> fetched = co_await client->getFile(stored);
                    if (!self) {
                        ActFileCopy::discard(made);
                        for (const QStringList &names : madeFiles)
                            ActFileCopy::discard(names);
                        co_return 0;
                    }
                    if (fetched && !ActFileCopy::exists(stored))
                        (void)ActFileCopy::write(stored, fetched.value());
                }
            }
            // Never the same stored file for two cases: deleting one would delete the other's act. Without a
            // copy of its own the attachment keeps its name and link, but no file.
            if (const std::optional<QString> fresh = ActFileCopy::duplicate(stored)) {
                a.file = *fresh;
                made.append(*fresh);
            } else {
                a.file.reset();
            }
        }
        c.updated = IsoDate::floorToSecond(Clock::now());
        copies.append(std::move(c));
        madeFiles.append(std::move(made));
    }

    // A target removed meanwhile gets nothing written back.
    if (!m_manager || m_manager->openWorkspace(target->id()) != target) {
        for (const QStringList &names : madeFiles)
            ActFileCopy::discard(names);
        co_return 0;
    }

    const QList<CourtCase> current = target->store().cases();
    QList<CourtCase> list = current;
    for (qsizetype i = 0; i < copies.size(); ++i) {
        const CourtCase &c = copies.at(i);
        const CourtCase *then = findCase(before, c.id);
        const CourtCase *now = findCase(current, c.id);
        const bool untouched = (!then && !now) || (then && now && *then == *now);
        if (!untouched) {
            // Edited, added or deleted in the target since the copy began: that change stands.
            ActFileCopy::discard(madeFiles.at(i));
            continue;
        }
        const auto at =
            std::find_if(list.begin(), list.end(), [&](const CourtCase &x) { return x.id == c.id; });
        if (at != list.end())
            *at = c;
        else
            list.append(c);
    }
    target->store().setCases(std::move(list)); // one save, one change for the sync to queue
    co_return int(cases.size());
}

void ProfileActions::confirmCopy(QList<CourtCase> cases, std::shared_ptr<Workspace> from, QString to)
{
    if (cases.isEmpty()) {
        Toasts::shared().show(L(u"prof.nothing"_s));
        return;
    }
    const CopyQuestion question{fill(L(u"prof.copyQ"_s), cases.size(), targetName(to)), L(u"prof.copyInfo"_s),
                                L(u"prof.copy"_s), L(u"cancel"_s)};
    if (!m_confirm || !m_confirm(question))
        return;
    // The question has closed; the copy runs as a task of its own.
    QMetaObject::invokeMethod(
        this,
        [this, cases = std::move(cases), from = std::move(from), to = std::move(to)] {
            runConfirmedCopy(cases, from, to);
        },
        Qt::QueuedConnection);
}

QCoro::Task<> ProfileActions::runConfirmedCopy(QList<CourtCase> cases, std::shared_ptr<Workspace> from,
                                               QString to)
{
    const QPointer<ProfileActions> self(this);
    const int count = co_await copy(std::move(cases), std::move(from), to);
    if (!self)
        co_return;
    Toasts::shared().show(fill(L(u"prof.copied"_s), count, targetName(to)));
    Q_EMIT copyFinished(count, to);
}

// --- removing ---

int ProfileActions::unsentChanges(const QString &id)
{
    // The queues are written at every change, so the settings hold them whether the workspace is open or not.
    const CaseQueue queue(id);
    return int(queue.pendingPut().size() + queue.pendingDelete().size() +
               TaskSync::loadTombstones(id).value_or(QHash<QUuid, QDateTime>()).size());
}

void ProfileActions::dropSyncState(const SavedProfile &profile)
{
    CaseQueue::removeKeys(profile.id());
    Settings::app().remove(TaskSync::key(profile.id()));
    Settings::app().remove(TaskSync::baseKey(profile.id()));
    Settings::app().remove(CloudSync::backupKey(profile.id()));
    QFile::remove(AppPaths::container() + u'/' + profile.taskFile());
}

QCoro::Task<> ProfileActions::remove(QString id)
{
    if (!m_manager || m_removing.contains(id))
        co_return;
    std::optional<SavedProfile> profile;
    for (const SavedProfile &p : m_manager->profiles())
        if (p.id() == id) {
            profile = p;
            break;
        }
    if (!profile)
        co_return;

    m_removing.insert(id);
    const QPointer<ProfileActions> self(this);
    const QPointer<WorkspaceManager> manager = m_manager;
    const TrustCheck trust = m_trust; // the object may be gone after a wait

    const std::shared_ptr<Workspace> open = manager->openWorkspace(id);
    if (open && open->sync()) {
        co_await open->sync()->signOut();
        open->sync()->purge(); // a pass still under way writes nothing from here on
    } else {
        const SavedProfile removed = *profile;
        const CloudConfig::Loaded loaded = co_await CloudConfig::load(removed);
        const CloudConfig cfg = loaded.cfg;
        if (!cfg.token.isEmpty()) { // without a session there is nothing to end
            const std::shared_ptr<CloudClient> client = CloudClient::create(cfg, trust);
            co_await client->post(u"api/logout"_s, QJsonObject(), true);
        }
    }
    if (!manager) {
        if (self)
            m_removing.remove(id);
        co_return;
    }
    // Opened while the server was asked (a window switched to it): its engine stops for good too.
    if (const auto reopened = manager->openWorkspace(id);
        reopened && reopened->sync() && !reopened->sync()->isPurged())
        reopened->sync()->purge();
    dropSyncState(*profile);

    manager->evict(id);
    const QStringList acts = ActFiles::namedBy(CaseStore::loadFile(profile->file()));
    QFile::remove(AppPaths::container() + u'/' + profile->file());
    QList<SavedProfile> saved = Profiles::all();
    saved.removeAll(*profile);
    (void)Profiles::write(saved);
    manager->setProfiles(saved);
    // The credentials, and the calendar link (it reads the account's hearings), go without holding the main
    // thread.
    const QStringList credentials{Profiles::passwordAccount(id), CloudConfig::sessionAccount(id),
                                  u"cal:"_s + id};
    for (const QString &account : credentials) {
        const QString none;
        [[maybe_unused]] const Keychain::Answer gone = co_await Keychain::write(account, none);
    }
    if (Settings::app().string(lastProfileKey, Workspace::localID) == id)
        Settings::app().setValue(lastProfileKey, Workspace::localID);
    manager->publishFiles();
    manager->scheduleNotifications();
    // The offline copy goes with its acts; an act another profile's case also names stays.
    ActFiles::trashUnnamed(acts);

    if (self) {
        m_removing.remove(id);
        Q_EMIT removed(id);
    }
}
