/*
 * Carries out the demonstration steps and online checks that the launch flags ask for. run() gets
 * a plan from DemoPlan, turns each step into a callable and runs it at once or after its delay.
 * Some steps reach a window through the static hooks, which follow() points at a window whenever
 * its content is built, so follow() has to be called before those steps run. The application and
 * the hooked window are held by guarded pointers, because a delayed step may outlast them.
 */
#include "Demo.h"

#include "ActResult.h"
#include "AppTheme.h"
#include "CaseStore.h"
#include "CloudConfig.h"
#include "CourtController.h"
#include "CourtSheet.h"
#include "DemoSamples.h"
#include "Lang.h"
#include "PauseTimer.h"
#include "Profiles.h"
#include "Settings.h"
#include "TaskStore.h"
#include "VelmoraApp.h"
#include "WindowPlace.h"
#include "WindowRoot.h"
#include "Workspace.h"
#include "WorkspaceManager.h"

#include <QApplication>
#include <QMenu>
#include <QScreen>

#include <cstdio>
#include <iostream>
#include <string>

#include <termios.h>
#include <unistd.h>

using namespace Qt::Literals::StringLiterals;

QPointer<CourtController> Demo::court;
std::function<void(const QString &)> Demo::openWindow;
std::function<void(const QString &)> Demo::switchProfile;

const QStringList Demo::demoEmails{u"demo.lawyer@example.com"_s, u"demo.partner@example.com"_s};

namespace {

void point(VelmoraApp &app, WindowRoot *window)
{
    // The two function hooks stay set after their target has gone; the guarded pointers inside
    // them turn a late call into a no-op.
    const QPointer<WindowRoot> w(window);
    const QPointer<VelmoraApp> a(&app);
    Demo::court = window->court();
    Demo::openWindow = [a](const QString &id) {
        if (a)
            a->openMainWindow(id);
    };
    // Only the window's value: the rebuilt window records "lastProfile" itself.
    Demo::switchProfile = [w](const QString &id) {
        if (w)
            w->setPid(id);
    };
}

void followWindow(VelmoraApp &app, WindowRoot *window)
{
    // Qt drops this connection when the window or the application is destroyed, so the raw
    // captures are not used after that.
    QObject::connect(window, &WindowRoot::contentBuilt, &app, [&app, window] { point(app, window); });
    // Content built before the connection was made has already sent its signal, so the hooks are
    // set directly.
    if (window->hasContent())
        point(app, window);
}

} // namespace

void Demo::follow(VelmoraApp &app)
{
    // Windows are taken in list order, so the last one with content holds the hooks until another
    // builds.
    for (WindowRoot *w : app.windows())
        followWindow(app, w);
    QObject::connect(&app, &VelmoraApp::windowOpened, &app, [&app](WindowRoot *w) { followWindow(app, w); });
}

void Demo::log(const QString &text)
{
    const QByteArray line = text.toUtf8() + '\n';
    std::fwrite(line.constData(), 1, size_t(line.size()), stderr);
    std::fflush(stderr);
}

std::optional<QString> Demo::readPassword()
{
    // Typed at a terminal, the password is not shown; piped in, it is read as it comes.
    const bool terminal = isatty(STDIN_FILENO) == 1;
    termios saved{};
    if (terminal && tcgetattr(STDIN_FILENO, &saved) == 0) {
        termios quiet = saved;
        // Only the echo is switched off; line editing such as backspace still works. TCSAFLUSH
        // also discards input typed before the prompt appeared.
        quiet.c_lflag &= ~tcflag_t(ECHO);
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet);
        std::fputs("Password: ", stderr);
        std::fflush(stderr);
    }
    std::string line;
    const bool got = bool(std::getline(std::cin, line));
    if (terminal) {
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved);
        // The user's Enter was not echoed either, so the line break is written here.
        std::fputs("\n", stderr);
    }
    if (!got)
        return std::nullopt;
    // getline strips only the line feed; input with CRLF line ends would otherwise leave a
    // carriage return in the password.
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    return QString::fromStdString(line);
}

void Demo::run(VelmoraApp &app, const LaunchFlags &flags, std::function<std::optional<QString>()> password)
{
    // Logged before the return for an empty plan, so the report appears even when no step will
    // run.
    if (const QString idle = DemoPlan::idleReport(flags); !idle.isEmpty())
        log(idle);
    const QList<DemoPlan::Step> plan = DemoPlan::of(flags);
    if (plan.isEmpty())
        return;
    QString secret;
    // Asked for once, before the first step, and this blocks until a line arrives. At the end of
    // input the secret is empty and the steps still run.
    if (DemoPlan::needsPassword(plan))
        secret = (password ? password() : readPassword()).value_or(QString());

    const QPointer<VelmoraApp> self(&app);
    for (const DemoPlan::Step &step : plan) {
        std::function<void()> action;
        switch (step.action) {
        case DemoPlan::Action::accountSheet:
            action = &Demo::showAccount;
            break;
        case DemoPlan::Action::demoProfiles:
            action = [self] {
                if (self)
                    addDemoProfiles(*self);
            };
            break;
        case DemoPlan::Action::arrangeWindows:
            action = [self] {
                if (self)
                    arrangeWindows(*self);
            };
            break;
        case DemoPlan::Action::sampleCases:
            action = [self] {
                if (self)
                    replaceLocalCases(*self);
            };
            break;
        case DemoPlan::Action::language:
            // The result is dereferenced without a check, so the plan must hold only codes that
            // fromCode() recognises.
            action = [code = step.value] { Langs::setCurrent(*Langs::fromCode(code)); };
            break;
        case DemoPlan::Action::theme:
            // Writing the setting is enough: Appearance listens for a change of "theme", applies
            // the palette and asks the windows to rebuild.
            action = [raw = step.value] { Settings::group().setValue(u"theme"_s, raw); };
            break;
        case DemoPlan::Action::clock:
            action = [style = step.value] { Settings::group().setValue(u"clock"_s, style); };
            break;
        case DemoPlan::Action::demoLink:
            action = [link = step.value] {
                // The hook is read when the step runs, not when it is planned, so it reaches the
                // window built last at that moment.
                if (court)
                    court->ingest(link, std::nullopt);
            };
            break;
        case DemoPlan::Action::cloudTest:
            // The step is captured by copy because the plan is local to run() and gone when a
            // delayed step fires. The returned task is dropped on purpose: a QCoro task starts at
            // once and continues without its handle.
            action = [self, step, secret] {
                if (self)
                    cloudTest(self.data(), step.value, step.second, secret, step.twoWindows);
            };
            break;
        case DemoPlan::Action::cloudLoginTest:
            action = [step, secret] { loginTest(step.value, step.second, secret); };
            break;
        case DemoPlan::Action::demoReview:
            action = &Demo::demoReview;
            break;
        }
        // Immediate steps run inside the loop in plan order; one that is a coroutine runs only to
        // its first suspension before the loop moves on.
        if (step.delayMs == 0)
            action();
        else
            PauseTimer::once(step.delayMs, &app, action);
    }
}

void Demo::showAccount()
{
    if (court)
        court->setSheet(CourtSheet::server());
}

void Demo::addDemoProfiles(VelmoraApp &app)
{
    const QString server = CloudConfig::defaultURL();
    for (const QString &address : demoEmails) {
        const QString email = address.toLower();
        // Read again for each address, so the second round sees what the first one wrote. An
        // address already saved for this server is skipped, which makes a repeated run add
        // nothing.
        QList<SavedProfile> saved = Profiles::all();
        bool known = false;
        for (const SavedProfile &p : std::as_const(saved))
            known = known || (p.url == server && p.email == email);
        if (known)
            continue;
        saved.append(SavedProfile{server, email});
        Profiles::write(saved);
    }
    // No password, token or keychain item: the demonstration profiles wait for a sign-in.
    app.manager().setProfiles(Profiles::all());
    app.manager().publishFiles();
}

QString Demo::windowsLine()
{
    QStringList entries;
    for (QWidget *w : QApplication::topLevelWidgets()) {
        // Menus and tool tips are the toolkit's passing popups, not windows of the application.
        if (w->windowType() == Qt::Popup || w->windowType() == Qt::ToolTip || qobject_cast<QMenu *>(w))
            continue;
        const QRect f = w->frameGeometry();
        const auto n = [](int v) { return QString::number(double(v), 'f', 1); };
        // One entry reads "WindowRoot (40.0, 60.0, 1440.0, 900.0) visible=true": position, then
        // size, of the frame with its decorations.
        entries.append(QString::fromLatin1(w->metaObject()->className()) + u" ("_s + n(f.x()) + u", "_s +
                       n(f.y()) + u", "_s + n(f.width()) + u", "_s + n(f.height()) + u") visible="_s +
                       (w->isVisible() ? u"true"_s : u"false"_s));
    }
    return u"demo windows: "_s + entries.join(u" | "_s);
}

void Demo::setFrame(QWidget *window, const QRect &wanted)
{
    // On a screen smaller than the arrangement the frame is fitted to its free area, as any window is.
    const QScreen *screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    const QRect frame = screen ? WindowPlace::fitted(wanted, screen->availableGeometry()) : wanted;
    const QSize decorations = window->frameGeometry().size() - window->size();
    // A window's least size gives way to the screen's.
    window->setMinimumSize(window->minimumSize().boundedTo(frame.size() - decorations));
    // resize() takes the size without decorations while move() places the frame's corner, so only
    // the size is reduced. A frame of 1440 by 900 with decorations of 2 by 32 gives a content size
    // of 1438 by 868.
    window->resize(frame.size() - decorations);
    window->move(frame.topLeft());
}

void Demo::arrangeWindows(VelmoraApp &app)
{
    for (WindowRoot *w : app.windows()) {
        // Shown before it is placed: setFrame() measures the decorations, which a window that was
        // never shown may not have yet.
        w->show();
        setFrame(w, QRect(40, 60, 1440, 900));
        w->update();
        w->raise();
        w->activateWindow();
    }
    log(windowsLine());
}

void Demo::replaceLocalCases(VelmoraApp &app)
{
    CaseStore &store = app.manager().workspace(Workspace::localID)->store();
    // The user's own cases are kept in a backup first: the samples take their place.
    if (!store.cases().isEmpty())
        app.defaultStore().makeBackup();
    store.setCases(DemoSamples::cases());
}

void Demo::demoReview()
{
    if (court)
        court->handle(ActResult::ofText(DemoSamples::actText()), std::nullopt, std::nullopt);
}
