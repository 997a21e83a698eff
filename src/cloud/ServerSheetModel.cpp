/*
 * Holds the state of the sign-in form and turns it into requests. The field setters store a value
 * and emit changed(), while titles, visibility and permissions are computed from the stored state
 * at each call. submit() branches by mode into the reset requests or ProfileActions::signIn, and a
 * failure over the certificate fills m_untrusted. confirmFingerprint() then keeps the accepted
 * fingerprint for that address and runs submit() again. submit(), signOut() and lendPassword()
 * watch the model through a QPointer, because it can be destroyed while they wait.
 */
#include "ServerSheetModel.h"

#include "BusyGuard.h"
#include "CloudClient.h"
#include "CloudConfig.h"
#include "CloudSync.h"
#include "Keychain.h"
#include "L10n.h"
#include "ProfileActions.h"
#include "Profiles.h"
#include "Settings.h"
#include "Workspace.h"
#include "WorkspaceManager.h"

#include <QTextBoundaryFinder>

using namespace Qt::Literals::StringLiterals;

ServerSheetModel::ServerSheetModel(WorkspaceManager *manager, ProfileActions *actions, Workspace *workspace,
                                   bool addNew, QObject *parent)
    : QObject(parent), m_manager(manager), m_actions(actions), m_workspace(workspace), m_addNew(addNew)
{
    // The workspace announces every change of its sync engine: a session the server ended turns the account
    // back into the form while the sheet is up.
    if (m_workspace)
        connect(m_workspace, &Workspace::changed, this, [this] {
            // The cached flag must be renewed before the signal, or listeners would read the old
            // loggedIn().
            refreshLoggedIn();
            Q_EMIT changed();
        });
    // accountHost() depends on the other saved profiles, so a change of that list can change the
    // label shown.
    if (m_manager)
        connect(m_manager, &WorkspaceManager::profilesChanged, this, &ServerSheetModel::changed);
    refreshLoggedIn();
}

// --- fields ---

void ServerSheetModel::setMode(Mode mode)
{
    // An equal value emits nothing, so a listener that writes the same value back from changed()
    // does not recurse. The other field setters do the same.
    if (m_mode == mode)
        return;
    m_mode = mode;
    Q_EMIT changed();
}

void ServerSheetModel::setUrl(const QString &url)
{
    if (m_url == url)
        return;
    m_url = url;
    Q_EMIT changed();
}

void ServerSheetModel::setEmail(const QString &email)
{
    if (m_email == email)
        return;
    m_email = email;
    Q_EMIT changed();
}

void ServerSheetModel::typeEmail(const QString &email)
{
    setEmail(email);
    // Any password already present, typed or lent, ends the lookup, so further typing does not
    // replace it.
    if (!m_password.isEmpty() || !m_manager)
        return;
    // A saved profile of this e-mail, on whatever server, lends its remembered password and its address.
    const QString typed = trimBlanks(email.toLower());
    // The first match wins: with one e-mail on several servers, the order of the list decides.
    for (const SavedProfile &p : m_manager->profiles()) {
        if (p.email == typed) {
            lendPassword(p, email, true);
            return;
        }
    }
}

// The callers drop the returned task; a QCoro task starts at once and goes on without them. The
// parameters are taken by value because references to the list entry or the typed text could
// dangle by the time the keychain answers.
QCoro::Task<> ServerSheetModel::lendPassword(SavedProfile profile, QString forEmail, bool withAddress)
{
    const QPointer<ServerSheetModel> self(this);
    // A counter, not a flag: several reads can overlap while the user types, and filling() must
    // hold until the last one has answered.
    ++m_pending;
    const Keychain::Answer pw = co_await Keychain::read(Profiles::passwordAccount(profile.id()));
    if (!self)
        co_return;
    --m_pending;
    // Only while the user has not typed on meanwhile.
    if (pw.value && !pw.value->isEmpty() && m_password.isEmpty() &&
        trimBlanks(m_email.toLower()) == trimBlanks(forEmail.toLower())) {
        // Set directly, not through the setters, so that the password and the address are
        // announced together by the one signal below.
        m_password = *pw.value;
        if (withAddress)
            m_url = fieldURL(profile.url);
    }
    // Emitted even when nothing was filled in, since filling() may have changed.
    Q_EMIT changed();
}

void ServerSheetModel::setPassword(const QString &password)
{
    if (m_password == password)
        return;
    m_password = password;
    Q_EMIT changed();
}

void ServerSheetModel::setPassword2(const QString &password)
{
    if (m_password2 == password)
        return;
    m_password2 = password;
    Q_EMIT changed();
}

void ServerSheetModel::setCode(const QString &code)
{
    if (m_code == code)
        return;
    m_code = code;
    Q_EMIT changed();
}

void ServerSheetModel::setShowAdvanced(bool open)
{
    if (m_showAdvanced == open)
        return;
    m_showAdvanced = open;
    Q_EMIT changed();
}

void ServerSheetModel::setRemember(bool remember)
{
    if (m_remember == remember)
        return;
    m_remember = remember;
    Q_EMIT changed();
}

// Emits even for an equal message. toggleReset() and submit() change other members directly and
// rely on this as their notice.
void ServerSheetModel::setMessage(std::optional<Message> message)
{
    m_message = std::move(message);
    Q_EMIT changed();
}

// --- derived values ---

QString ServerSheetModel::trimBlanks(const QString &text)
{
    qsizetype from = 0;
    qsizetype to = text.size();
    const auto blank = [](QChar c) { return c == u' ' || c == u'\t'; };
    while (from < to && blank(text.at(from)))
        ++from;
    // For a text of blanks only, the first loop has already moved `from` up to `to`, so this one
    // does not run and the result is empty.
    while (to > from && blank(text.at(to - 1)))
        --to;
    return text.mid(from, to - from);
}

bool ServerSheetModel::hasCharacters(const QString &text, int count)
{
    if (text.size() < count)
        return false; // never fewer code units than characters
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    int n = 0;
    // Each call moves past one character, and the scan stops at `count`. Eight letters that each
    // carry a combining mark are 16 code units but count as 8.
    while (finder.toNextBoundary() != -1)
        if (++n >= count)
            return true;
    return count <= 0;
}

bool ServerSheetModel::acceptableEmail(const QString &email)
{
    return email.contains(u'@') && email.contains(u'.');
}

QString ServerSheetModel::resolvedURL() const
{
    const QString url = trimBlanks(m_url);
    return url.isEmpty() ? CloudConfig::defaultURL() : url;
}

// The reverse of resolvedURL(): the default server becomes an empty field, and an empty field
// resolves to the default server again.
QString ServerSheetModel::fieldURL(const QString &address)
{
    return address == CloudConfig::defaultURL() ? QString() : address;
}

std::optional<SavedProfile> ServerSheetModel::profile() const
{
    return m_workspace ? m_workspace->profile() : std::nullopt;
}

// A changed certificate still counts as logged in; untrusted() relies on this to report it from
// the engine's status. A sheet for a further profile never counts as logged in.
void ServerSheetModel::refreshLoggedIn()
{
    // The engine knows whether its start found a token; the keychain is not asked here.
    m_loggedIn = !m_addNew && m_workspace && m_workspace->sync() && m_workspace->sync()->signedIn() &&
                 m_workspace->sync()->status().kind() != CloudSync::Status::Kind::needsLogin;
}

bool ServerSheetModel::canSubmit() const
{
    if (!acceptableEmail(m_email))
        return false;
    switch (m_mode) {
    case Mode::login:
        return !m_password.isEmpty();
    case Mode::registration:
        // Whether the two passwords match is not tested here; submit() does that and answers with
        // a message.
        return hasCharacters(m_password, 8);
    case Mode::forgot:
        // The first step needs only the e-mail. Once a code was sent, a code of at least 4
        // characters and a new password of at least 8 are needed.
        return !m_codeSent || (hasCharacters(m_code, 4) && hasCharacters(m_password, 8));
    }
    return false;
}

QString ServerSheetModel::primaryTitle() const
{
    switch (m_mode) {
    case Mode::login:
        return L(u"acc.signin"_s);
    case Mode::registration:
        return L(u"acc.signup"_s);
    case Mode::forgot:
        return L(m_codeSent ? u"acc.setPw"_s : u"acc.sendReq"_s);
    }
    return QString();
}

QString ServerSheetModel::title() const
{
    // Comes first because an engine with a changed certificate also counts as logged in and would
    // otherwise get the ordinary title.
    if (m_loggedIn && untrusted())
        return L(u"cloud.certChanged"_s);
    if (m_loggedIn || m_addNew)
        return L(u"acc.title"_s);
    return L(profile() ? u"acc.needLogin"_s : u"acc.title"_s);
}

bool ServerSheetModel::showsModePicker() const
{
    // A window that has a profile but no session only signs in to that profile again, so
    // registering is not offered there.
    return m_mode != Mode::forgot && (m_addNew || !profile());
}

bool ServerSheetModel::showsPassword() const
{
    return m_mode != Mode::forgot || m_codeSent;
}

QString ServerSheetModel::passwordLabel() const
{
    return L(m_mode == Mode::forgot ? u"acc.newPw"_s : u"acc.password"_s);
}

QString ServerSheetModel::prettyPin() const
{
    // Looked up by the address as it stands in the field, so the pin shown follows what the user
    // types.
    return CloudConfig::pretty(Settings::app().string(CloudConfig::pinKey(resolvedURL())));
}

QString ServerSheetModel::fingerprintLine() const
{
    const QString pin = prettyPin();
    return pin.isEmpty() ? L(u"acc.fpNew"_s) : L(u"srv.fp"_s) + u": "_s + pin;
}

QString ServerSheetModel::resetToggleTitle() const
{
    return L(m_mode == Mode::forgot ? u"back"_s : u"acc.forgot"_s);
}

QString ServerSheetModel::accountEmail() const
{
    const std::optional<SavedProfile> p = profile();
    return p ? p->email : L(u"prof.local"_s);
}

QString ServerSheetModel::accountHost() const
{
    const std::optional<SavedProfile> p = profile();
    if (!p)
        return QString();
    return m_manager ? p->hostAmong(m_manager->profiles()) : p->host();
}

std::optional<QUrl> ServerSheetModel::webAddress() const
{
    const std::optional<SavedProfile> p = profile();
    if (!p)
        return std::nullopt;
    // Only a web page: an address of another kind is never handed to the desktop.
    const QUrl url(trimBlanks(p->url), QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty() || (scheme != u"https"_s && scheme != u"http"_s))
        return std::nullopt;
    return url;
}

std::optional<ServerSheetModel::Untrusted> ServerSheetModel::untrusted() const
{
    // While logged in, the engine's current status decides and m_untrusted is not looked at.
    if (m_loggedIn) {
        const CloudSync::Status status = m_workspace->sync()->status();
        if (status.kind() != CloudSync::Status::Kind::certChanged)
            return std::nullopt;
        return Untrusted{m_workspace->sync()->profile().url, status.presented(), QString(), status.pinned()};
    }
    // Editing the address hides the entry without discarding it; typing the same address again
    // brings it back.
    if (m_untrusted && m_untrusted->url == resolvedURL())
        return m_untrusted;
    return std::nullopt;
}

void ServerSheetModel::setCompared(bool compared)
{
    if (m_compared == compared)
        return;
    m_compared = compared;
    Q_EMIT changed();
}

bool ServerSheetModel::canTrust() const
{
    const std::optional<Untrusted> u = untrusted();
    // A server without an earlier pin needs no comparison mark, a changed one does. An empty
    // fingerprint is refused, as there would be nothing to pin.
    return u && !m_busy && !u->fingerprint.isEmpty() && (u->pinned.isEmpty() || m_compared);
}

QString ServerSheetModel::confirmedFor(const QString &url) const
{
    // A confirmation holds for exactly one address. For any other the result is empty, so a
    // fingerprint accepted for one server is not passed on for another.
    return url == m_confirmedURL ? m_confirmed : QString();
}

// --- operations ---

void ServerSheetModel::prefillOnShowing()
{
    refreshLoggedIn();
    if (const std::optional<SavedProfile> p = profile(); p && !m_addNew) {
        m_email = p->email;
        m_url = fieldURL(p->url);
    }
    if (m_password.isEmpty() && m_manager) {
        const QString mail = m_email.toLower();
        // Must follow the assignment of m_url above, so that it resolves to the profile's own
        // address.
        const QString url = resolvedURL();
        for (const SavedProfile &p : m_manager->profiles()) {
            // Stricter than typeEmail(): the address must match too, so the password of the same
            // e-mail on another server is not filled in.
            if (p.email == mail && p.url == url) {
                lendPassword(p, m_email, false);
                break;
            }
        }
    }
    Q_EMIT changed();
}

void ServerSheetModel::forgetCertificate()
{
    // An empty pin counts as none; the entry itself stays.
    Settings::app().setValue(CloudConfig::pinKey(resolvedURL()), QString());
    // The pin itself lives in the settings; this counter is what changes in the model when it is
    // rewritten.
    ++m_fpTick;
    setMessage(Message{L(u"acc.fpWasReset"_s), true});
}

void ServerSheetModel::toggleReset()
{
    // Leaving the reset mode leads to sign-in, even if it was entered from registration.
    m_mode = m_mode == Mode::forgot ? Mode::login : Mode::forgot;
    // The reset starts over at the e-mail step each time it is opened.
    m_codeSent = false;
    setMessage(std::nullopt);
}

QCoro::Task<> ServerSheetModel::confirmFingerprint()
{
    const std::optional<Untrusted> u = untrusted();
    // canTrust() is true only when untrusted() has a value, so `u` may be dereferenced from here
    // on.
    if (!canTrust())
        co_return;
    // The mark is used up, so a later certificate change needs a new comparison.
    m_compared = false;
    if (m_loggedIn) {
        // Stored before the engines start again below, because they take the pin from the
        // settings.
        Settings::app().setValue(CloudConfig::pinKey(u->url), u->fingerprint);
        ++m_fpTick;
        // Every open profile of that server shares the pin; each takes it with a new client.
        QList<CloudSync *> engines{m_workspace->sync()};
        if (m_manager)
            for (const SavedProfile &p : m_manager->profiles())
                if (const auto ws = m_manager->openWorkspace(p.id());
                    p.url == u->url && ws && ws->sync() && !engines.contains(ws->sync()))
                    engines.append(ws->sync());
        // Engines in any other state are left running as they are.
        for (CloudSync *engine : engines)
            if (engine->status().kind() == CloudSync::Status::Kind::certChanged)
                engine->start();
        Q_EMIT changed();
        co_return;
    }
    // Nothing is written to the settings here: the fingerprint is kept in the model, and submit()
    // hands it on through confirmedFor().
    m_confirmedURL = u->url;
    m_confirmed = u->fingerprint;
    m_untrusted.reset();
    co_await submit();
}

QCoro::Task<> ServerSheetModel::submit()
{
    if (m_busy)
        co_return;
    const QPointer<ServerSheetModel> self(this);
    BusyGuard busy(this, m_busy); // cleared before each way out's last notice
    m_untrusted.reset();
    setMessage(std::nullopt);
    // Resolved once, because the user can edit the field during the wait; a certificate failure
    // must be recorded for the address that was asked.
    const QString address = resolvedURL();

    std::optional<CloudError> failure;
    QString failureText;

    if (m_mode == Mode::forgot) {
        const QString stored = Settings::app().string(CloudConfig::pinKey(address));
        // A fingerprint the user confirmed outranks the stored pin. It stays in the model, so the
        // later step with the code uses it as well.
        const QString pin = confirmedFor(address).isEmpty() ? stored : confirmedFor(address);
        const auto client = CloudClient::create(CloudConfig{address, m_email, QString(), pin},
                                                m_actions ? m_actions->trust() : TrustCheck());
        if (m_codeSent) {
            const CloudResult<void> r = co_await client->reset(m_email, m_code, m_password);
            if (!self)
                co_return;
            if (r) {
                // Back to the sign-in form with the e-mail kept and the password emptied.
                m_mode = Mode::login;
                m_codeSent = false;
                m_password.clear();
                // Released before setMessage(), whose changed() would otherwise show listeners a
                // model that is still busy.
                busy.release();
                setMessage(Message{L(u"acc.pwChanged"_s), true});
                co_return;
            }
            failure = r.error();
        } else {
            const CloudResult<bool> r = co_await client->forgot(m_email);
            if (!self)
                co_return;
            if (r) {
                // False is a success too: the request was accepted but no code was sent, so the
                // form stays at the e-mail step and only the message differs.
                m_codeSent = r.value();
                busy.release();
                setMessage(Message{L(r.value() ? u"acc.codeSent"_s : u"acc.reqSent"_s), true});
                co_return;
            }
            failure = r.error();
        }
        failureText = failure->message();
    } else {
        // Checked before anything is sent.
        if (m_mode == Mode::registration && m_password != m_password2) {
            busy.release();
            setMessage(Message{L(u"acc.err.mismatch"_s), false});
            co_return;
        }
        if (!m_actions) {
            busy.release();
            Q_EMIT changed();
            co_return;
        }
        const ProfileActions::SignInResult r =
            co_await m_actions->signIn(address, trimBlanks(m_email), m_password, m_mode == Mode::registration,
                                       m_remember, confirmedFor(address));
        if (!self)
            co_return;
        if (r.ok()) {
            busy.release();
            const QString id = r.profile->id();
            // A window without a workspace counts as the local database, so signing in from there
            // asks for a switch.
            const QString current = m_workspace ? m_workspace->id() : Workspace::localID;
            if (id != current)
                Q_EMIT switchRequested(id);
            // A listener may delete the model while handling a signal, hence the test before each
            // further one.
            if (self)
                Q_EMIT closeRequested();
            if (self)
                Q_EMIT changed();
            co_return;
        }
        failure = r.error;
        failureText = r.message;
    }

    // The empty last field marks a server without an earlier pin, so canTrust() asks for no
    // comparison mark.
    if (failure && failure->kind() == CloudError::Kind::certUntrusted)
        m_untrusted =
            Untrusted{address, failure->fingerprint(), failure->certificateFingerprint(), QString()};
    // The old pin is kept for display beside the new fingerprint; while it is not empty,
    // canTrust() waits for setCompared().
    if (failure && failure->kind() == CloudError::Kind::certChanged)
        m_untrusted = Untrusted{address, failure->fingerprint(), failure->certificateFingerprint(),
                                CloudConfig::normalize(Settings::app().string(CloudConfig::pinKey(address)))};
    // An earlier mark belonged to another attempt and must not count for this fingerprint.
    m_compared = false;
    busy.release();
    setMessage(Message{failureText, false});
}

QCoro::Task<> ServerSheetModel::syncNow()
{
    if (m_workspace && m_workspace->sync())
        co_await m_workspace->sync()->sync();
}

QCoro::Task<> ServerSheetModel::signOut()
{
    const QPointer<ServerSheetModel> self(this);
    // Without an engine there is no session to end, and the sheet is simply closed.
    if (m_workspace && m_workspace->sync())
        co_await m_workspace->sync()->signOut();
    if (self)
        Q_EMIT closeRequested();
}
