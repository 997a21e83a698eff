/*
 * Gives a main window its one profile host, puts a new ProfileSwitcher into the sidebar when a
 * main view is built, and carries out the operations the menu and the panel ask for. Mounting goes
 * from contentBuilt through followContent() to mount(), and straight to mount() when the same
 * content rebuilds its view. The operations check the pointers they are given and do nothing on
 * null. Where the shown profile changes, "lastProfile" is written before the window switches.
 */
#include "ProfileHost.h"

#include "CaseStore.h"
#include "CloudSync.h"
#include "CourtController.h"
#include "CourtDialogs.h"
#include "CourtSheet.h"
#include "L10n.h"
#include "MainView.h"
#include "ProfileActions.h"
#include "ProfileSwitcher.h"
#include "Settings.h"
#include "Sidebar.h"
#include "WindowRoot.h"
#include "Workspace.h"
#include "WorkspaceManager.h"
#include "WorkspaceWindow.h"

#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

ProfileHost *ProfileHost::attach(WindowRoot *window, ProfileServices services)
{
    // The constructor makes the window the parent, which is how a later call finds the host. The
    // services passed to that later call are dropped.
    if (auto *existing = window->findChild<ProfileHost *>(QString(), Qt::FindDirectChildrenOnly))
        return existing;
    return new ProfileHost(window, std::move(services));
}

ProfileHost::ProfileHost(WindowRoot *window, ProfileServices services)
    : QObject(window), m_window(window), m_services(std::move(services))
{
    connect(window, &WindowRoot::contentBuilt, this, &ProfileHost::followContent);
    // Content built before the host was attached has already sent its signal, so it is picked up
    // here.
    if (window->hasContent())
        followContent();
}

ProfileSwitcher *ProfileHost::switcher() const
{
    return m_switcher;
}

void ProfileHost::followContent()
{
    // This can run again for the same content; the unique connection below then keeps one
    // viewRebuilt from mounting two switchers.
    WorkspaceWindow *content = m_window->workspaceWindow();
    if (!content)
        return;
    // A language or theme change builds the main view again inside the same content.
    connect(content, &WorkspaceWindow::viewRebuilt, this, &ProfileHost::mount, Qt::UniqueConnection);
    mount();
}

void ProfileHost::mount()
{
    WorkspaceWindow *content = m_window->workspaceWindow();
    MainView *view = content ? content->mainView() : nullptr;
    if (!view || !view->sidebar())
        return;
    // Made as a child of the sidebar, so it goes when the old view goes. m_switcher is a QPointer
    // and reads null from then until the next mount.
    auto *switcher = new ProfileSwitcher(this, view->context(), arguments(), view->sidebar());
    // The switcher heads the sidebar, which takes it over.
    if (Sidebar *sidebar = view->sidebarContent())
        sidebar->setProfileControl(switcher);
    else if (auto *column = qobject_cast<QVBoxLayout *>(view->sidebar()->layout()))
        column->insertWidget(0, switcher);
    // A child added to a parent that is already visible stays hidden until it is shown.
    switcher->show();
    m_switcher = switcher;
    Q_EMIT switcherMounted(switcher);
}

void ProfileHost::openWindow(const QString &id) const
{
    if (m_services.openWindow)
        m_services.openWindow(id);
}

void ProfileHost::setProfile(const QString &id) const
{
    Settings::app().setValue(u"lastProfile"_s, id);
    m_window->setPid(id);
}

void ProfileHost::addAccount(CourtController *court) const
{
    if (court)
        court->setSheet(CourtSheet::addAccount());
}

void ProfileHost::manageAccount(CourtController *court) const
{
    if (court)
        court->setSheet(CourtSheet::server());
}

void ProfileHost::syncNow(Workspace *workspace) const
{
    if (CloudSync *sync = workspace ? workspace->sync() : nullptr)
        sync->requestSync(); // its outcome shows in the status line
}

void ProfileHost::copyAll(Workspace *workspace, const QString &to) const
{
    if (!workspace)
        return;
    // The caller's raw pointer serves only for its id. The copy gets a shared owner instead, as
    // the window may replace its workspace while the user is being asked.
    const std::shared_ptr<Workspace> from = manager().openWorkspace(workspace->id());
    if (!from)
        return;
    actions().confirmCopy(from->store().cases(), from, to);
}

bool ProfileHost::confirmRemove(Workspace *workspace, CourtController *court,
                                const std::function<void(const QString &)> &switchTo) const
{
    // Without dialogs nobody can be asked, and nothing is removed unasked; the caller gets the
    // same false as for Cancel.
    if (!workspace || !court || !court->dialogs())
        return false;
    // Taken now: the switch below replaces the window's workspace and controller.
    const QString id = workspace->id();
    const QString name = workspace->profile() ? workspace->profile()->email : L(u"prof.local"_s);
    QString message = L(u"prof.removeQ"_s);
    message.replace(u"%@"_s, name);
    QString info = L(u"prof.removeInfo"_s);
    // Changes that never reached the server go with the profile: the user hears how many before agreeing.
    if (const int unsent = ProfileActions::unsentChanges(id); unsent > 0)
        info = Lplural(u"prof.removeUnsent"_s, unsent) + u"\n\n"_s + info;
    if (!court->dialogs()->confirm(message, info, L(u"prof.removeBtn"_s), L(u"cancel"_s)))
        return false;
    // The order matters: the record and the window both leave the profile before it is removed, so
    // neither still points at it. From the switch on only the copied id is used.
    Settings::app().setValue(u"lastProfile"_s, Workspace::localID);
    switchTo(Workspace::localID);
    actions().remove(id);
    return true;
}
