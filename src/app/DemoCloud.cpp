// The two online checks of the launch flags: a whole sign-up, copy and sync against a server, and a bare
// sign-in. Their results are lines on the standard error stream; the password never appears there.
#include "Demo.h"

#include "CaseStore.h"
#include "CloudClient.h"
#include "CloudConfig.h"
#include "CloudSync.h"
#include "PauseTimer.h"
#include "ProfileActions.h"
#include "Settings.h"
#include "VelmoraApp.h"
#include "WindowRoot.h"
#include "Workspace.h"
#include "WorkspaceManager.h"

#include <QCoroSignal>

using namespace Qt::Literals::StringLiterals;

namespace {

// A moment for the windows to settle between two steps of the demonstration.
QCoro::Task<> pause(int ms)
{
    // The timer lives in the coroutine's frame and so lasts through the wait, while the event loop
    // keeps serving the windows.
    PauseTimer timer(ms);
    timer.start();
    co_await qCoro(&timer, &PauseTimer::timeout);
}

QString kindName(CloudError::Kind kind)
{
    switch (kind) {
    case CloudError::Kind::http:
        return u"http"_s;
    case CloudError::Kind::server:
        return u"server"_s;
    case CloudError::Kind::conflict:
        return u"conflict"_s;
    case CloudError::Kind::badURL:
        return u"badURL"_s;
    case CloudError::Kind::certChanged:
        return u"certChanged"_s;
    case CloudError::Kind::certUntrusted:
        return u"certUntrusted"_s;
    case CloudError::Kind::transport:
        return u"transport"_s;
    case CloudError::Kind::decoding:
        return u"decoding"_s;
    }
    return u"unknown"_s;
}

// The error as a developer reads it: its kind and what it carries.
QString debugText(const CloudError &e)
{
    switch (e.kind()) {
    case CloudError::Kind::http:
        return u"http(status: %1)"_s.arg(e.status());
    case CloudError::Kind::server:
        return u"server(code: \"%1\")"_s.arg(e.code());
    case CloudError::Kind::certUntrusted:
        return u"certUntrusted(fingerprint: \"%1\")"_s.arg(e.fingerprint());
    case CloudError::Kind::transport:
        return u"transport(code: %1, \"%2\")"_s.arg(int(e.networkError())).arg(e.message());
    case CloudError::Kind::decoding:
        return u"decoding(\"%1\")"_s.arg(e.message());
    // The kinds left over, conflict, badURL and certChanged, are printed by name alone.
    default:
        return kindName(e.kind());
    }
}

QString statusText(const CloudSync *sync)
{
    if (!sync)
        return u"nil"_s;
    const CloudSyncStatus s = sync->status();
    switch (s.kind()) {
    case CloudSyncStatus::Kind::ok:
        // Written in UTC, so the line does not depend on the machine's time zone.
        return u"ok("_s + s.at().toUTC().toString(Qt::ISODate) + u')';
    case CloudSyncStatus::Kind::offline:
        return u"offline(\""_s + s.message() + u"\")"_s;
    case CloudSyncStatus::Kind::off:
        return u"off"_s;
    case CloudSyncStatus::Kind::syncing:
        return u"syncing"_s;
    case CloudSyncStatus::Kind::needsLogin:
        return u"needsLogin"_s;
    case CloudSyncStatus::Kind::certChanged:
        return u"certChanged"_s;
    case CloudSyncStatus::Kind::keychain:
        return u"keychain(\""_s + s.message() + u"\")"_s;
    case CloudSyncStatus::Kind::filesOwed:
        return u"filesOwed(%1)"_s.arg(s.count());
    }
    return u"nil"_s;
}

QString quoted(QString text)
{
    // Backslashes go first. In the other order, the backslash put before a quote would itself be
    // doubled: a"b has to become a\"b, not a\\"b.
    text.replace(u"\\"_s, u"\\\\"_s);
    text.replace(u"\""_s, u"\\\""_s);
    return u'"' + text + u'"';
}

} // namespace

// Signs in, copies the local cases to the profile, syncs, reports, and on request lays out two
// windows. The strings are taken by value because the coroutine outlives the call that started it.
// The application may go away during a wait, so the guarded pointer is checked again before the
// application or its manager is next used.
QCoro::Task<> Demo::cloudTest(VelmoraApp *appPointer, QString url, QString email, QString password,
                              bool twoWindows)
{
    const QPointer<VelmoraApp> app(appPointer);
    const ProfileActions::SignInResult signedIn =
        co_await ProfileActions::shared().signIn(url, email, password, true, true);
    // Blanks this coroutine's own copy as soon as sign-in is done with it; a QString detaches from
    // other holders before it is written to.
    password.fill(u'\0');
    if (!signedIn.ok()) {
        // A failure may come with no error object, in which case the message stands alone.
        log(u"cloud error: "_s + (signedIn.error ? debugText(*signedIn.error) + u" "_s : QString()) +
            signedIn.message);
        co_return;
    }
    if (!app)
        co_return;
    WorkspaceManager &manager = app->manager();
    const QString id = signedIn.profile->id();
    const std::shared_ptr<Workspace> local = manager.workspace(Workspace::localID);
    const int copied = co_await ProfileActions::shared().copy(local->store().cases(), local, id);
    if (!app)
        co_return;

    const std::shared_ptr<Workspace> ws = manager.workspace(id);
    // A workspace may have no sync object; the wait is then skipped and the status below prints as
    // "nil".
    if (ws->sync())
        co_await ws->sync()->sync();
    if (!app)
        co_return;
    // Comes after the sync, so the window turns to the profile once its store has had the chance
    // to fill.
    if (switchProfile)
        switchProfile(id);
    // The first 12 characters of the pin stored for this server; empty when the workspace has no
    // sync or no profile.
    const QString fp =
        ws->sync() && ws->profile()
            ? CloudConfig::normalize(Settings::app().string(CloudConfig::pinKey(ws->profile()->url))).left(12)
            : QString();
    // Automated tests read this line, so its labels and their order are part of its contract.
    log(u"cloud profile: "_s + id + u" copied: "_s + QString::number(copied) + u" status: "_s +
        statusText(ws->sync()) + u" cases: "_s + QString::number(ws->store().cases().size()) + u" local: "_s +
        QString::number(manager.workspace(Workspace::localID)->store().cases().size()) + u" fp: "_s + fp);

    if (!twoWindows)
        co_return;
    co_await pause(1000);
    // Opens the local profile beside the window switched to the online one. The hook checks for
    // the application itself, so no check is needed after the pause before it.
    if (openWindow)
        openWindow(Workspace::localID);
    co_await pause(2000);
    if (!app)
        co_return;
    QStringList titles;
    int i = 0;
    // Hidden windows are passed over without using up a place, so the visible ones are laid out
    // without gaps.
    for (WindowRoot *w : app->windows()) {
        if (!w->isVisible())
            continue;
        // Each window is shifted by 470 and 30 from the one before: the first asks for (20, 40),
        // the second for (490, 70). On a small screen setFrame() may move or shrink them.
        setFrame(w, QRect(20 + 470 * i, 40 + 30 * i, 1250, 860));
        w->update();
        titles.append(quoted(w->windowTitle()));
        ++i;
    }
    log(u"cloud windows: ["_s + titles.join(u", "_s) + u']');
}

// Tries the sign-in alone: unlike cloudTest() it uses neither the application nor the hooks, so it
// has nothing to check after its wait.
QCoro::Task<> Demo::loginTest(QString url, QString email, QString password)
{
    // No token and no pin: the client's rules for a server seen for the first time.
    const std::shared_ptr<CloudClient> client =
        CloudClient::create(CloudConfig{url, email, QString(), QString()});
    const CloudResult<QString> token = co_await client->login(email, password);
    password.fill(u'\0');
    // Success is reported without the token's value.
    if (token) {
        log(u"cloud login ok"_s);
        co_return;
    }
    // The client is still held here, so the fingerprint it saw can be printed with the error; "-"
    // stands for none observed.
    log(u"cloud login result: "_s + token.error().message() + u" | "_s + debugText(token.error()) +
        u" | fp="_s + client->observedFingerprint().value_or(u"-"_s));
}
