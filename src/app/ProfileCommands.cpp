/*
 * Fills the Profile menu from a ProfileMenuModel and hands each choice to the ProfileHost.
 * rebuild() throws the items away and makes them anew; it runs from the constructor, when the
 * window has built its content, just before the menu opens and, once a workspace has been found,
 * when the saved profiles change. The handlers for the window's own profile ask the window for its
 * workspace and controller at the click, not at the build. The lookup lists describe the latest
 * build, so an action taken from them must not be kept past the next one.
 */
#include "ProfileCommands.h"

#include "CourtController.h"
#include "Icons.h"
#include "L10n.h"
#include "ProfileHost.h"
#include "ThemeColors.h"
#include "TintedIcon.h"
#include "ViewPalette.h"
#include "WindowRoot.h"
#include "Workspace.h"
#include "WorkspaceManager.h"

using namespace Qt::Literals::StringLiterals;

namespace {

QString ellipsis(const QString &text)
{
    return text + u'\u2026';
}

} // namespace

ProfileCommands::ProfileCommands(ProfileHost *host, QWidget *parent)
    : QMenu(L(u"prof.menu"_s), parent), m_host(host)
{
    setObjectName(u"profileMenu"_s);
    connect(host->window(), &WindowRoot::contentBuilt, this, &ProfileCommands::rebuild);
    // The profiles' icons are drawn from the first opening on, not while the window is being built.
    connect(this, &QMenu::aboutToShow, this, [this] {
        m_opened = true;
        rebuild();
    });
    // A window that already has its workspace gets its shortcuts here, before the first opening.
    // m_opened is still false, so this pass leaves the icons empty.
    rebuild();
}

QAction *ProfileCommands::profileAction(int index) const
{
    // Null for an index out of range, and for every index while the window has no workspace, as
    // the list is then empty.
    return index >= 0 && index < m_profileActions.size() ? m_profileActions.at(index) : nullptr;
}

QAction *ProfileCommands::action(ProfileMenuModel::Item item) const
{
    // Null for an item the current build left out, and for profiles and divider, which rebuild()
    // does not file because they can stand for several actions.
    return m_actions.value(int(item));
}

void ProfileCommands::rebuild()
{
    // The old items may be the one whose choice led here: they go once it has returned.
    for (QAction *a : actions()) {
        // actions() returns a copy, so removing while looping is fine. A submenu's action has the
        // submenu as its parent, not this menu; it is only taken out here and goes with its QMenu
        // below.
        removeAction(a);
        if (a->parent() == this)
            a->deleteLater();
    }
    // The submenus are children of this menu, so without this each rebuild would leave another
    // pair behind for as long as the menu lives.
    for (QMenu *sub : {m_newWindow.data(), m_copy.data()})
        if (sub)
            sub->deleteLater();
    m_profileActions.clear();
    m_actions.clear();

    WindowRoot *window = m_host ? m_host->window() : nullptr;
    Workspace *ws = window ? window->workspace() : nullptr;
    CourtController *court = window ? window->court() : nullptr;
    if (!ws || !court) {
        m_layout = ProfileMenuModel::noWindowItems();
        QAction *none = addAction(L(u"prof.noWindow"_s));
        none->setEnabled(false);
        m_actions.insert(int(ProfileMenuModel::Item::noWindow), none);
        return;
    }
    WorkspaceManager &manager = m_host->manager();
    // Connected once: a second connection would build the menu twice for one change. The flag
    // stays false until a build finds a workspace.
    if (!m_following) {
        m_following = true;
        connect(&manager, &WorkspaceManager::profilesChanged, this, &ProfileCommands::rebuild);
    }
    const ProfileMenuModel model(manager, ws->id(), ws->profile().has_value());
    m_layout = model.menuItems();
    ProfileHost *host = m_host;
    // The window's workspace and controller when the item is chosen: the window may have switched since.
    auto now = [window] { return std::pair{window->workspace(), window->court()}; };

    for (ProfileMenuModel::Item item : m_layout) {
        QAction *made = nullptr;
        switch (item) {
        case ProfileMenuModel::Item::switchTo:
            made = addSection(L(u"prof.switch"_s));
            break;
        case ProfileMenuModel::Item::profiles:
            for (const ProfileMenuModel::Entry &entry : model.entries()) {
                QAction *a = addAction(
                    m_opened ? TintedIcon::icon(entry.symbol(),
                                                ViewPalette::color(ThemeColors::current().primaryInk), 16)
                             : QIcon(),
                    entry.longTitle());
                a->setData(entry.id);
                if (const auto key = entry.shortcut())
                    a->setShortcut(*key);
                // Copied for the handler, since the entry belongs to the local model and is gone
                // when rebuild() returns. The host is the connection's context, so the handler
                // cannot run after the host's end.
                const QString id = entry.id;
                connect(a, &QAction::triggered, host, [host, id] { host->setProfile(id); });
                m_profileActions.append(a);
            }
            break;
        case ProfileMenuModel::Item::newWindow:
            m_newWindow = addMenu(L(u"prof.newWindow"_s));
            m_newWindow->setObjectName(u"profileNewWindow"_s);
            for (const ProfileMenuModel::Entry &entry : model.entries()) {
                // No key here: the same sequence on two actions of one window is ambiguous to Qt
                // and would trigger neither.
                QAction *a = m_newWindow->addAction(entry.longTitle());
                a->setData(entry.id);
                const QString id = entry.id;
                connect(a, &QAction::triggered, host, [host, id] { host->openWindow(id); });
            }
            made = m_newWindow->menuAction();
            break;
        case ProfileMenuModel::Item::divider:
            addSeparator();
            break;
        case ProfileMenuModel::Item::addAccount:
            made =
                addAction(ellipsis(L(u"prof.add"_s)), host, [host, now] { host->addAccount(now().second); });
            break;
        case ProfileMenuModel::Item::account:
            made = addAction(ellipsis(L(u"acc.manage"_s)), host,
                             [host, now] { host->manageAccount(now().second); });
            break;
        case ProfileMenuModel::Item::syncNow:
            made = addAction(L(u"db.syncNow"_s), host, [host, now] { host->syncNow(now().first); });
            break;
        case ProfileMenuModel::Item::copyAll:
            m_copy = addMenu(L(u"prof.copyAll"_s));
            m_copy->setObjectName(u"profileCopyAll"_s);
            for (const ProfileMenuModel::Entry &target : model.copyTargets()) {
                QAction *a = m_copy->addAction(target.longTitle());
                a->setData(target.id);
                const QString to = target.id;
                connect(a, &QAction::triggered, host, [host, now, to] { host->copyAll(now().first, to); });
            }
            made = m_copy->menuAction();
            // With only the local database saved the submenu is empty, and its entry is greyed
            // out.
            made->setEnabled(model.canCopy());
            break;
        case ProfileMenuModel::Item::remove:
            made = addAction(ellipsis(L(u"prof.remove"_s)), host, [host, now, window] {
                const auto [workspace, controller] = now();
                // The callback runs only after the user agreed, and gets the local database's id.
                // It calls setPid() directly because confirmRemove() has already written
                // "lastProfile".
                host->confirmRemove(workspace, controller,
                                    [window](const QString &id) { window->setPid(id); });
            });
            break;
        // menuItems() does not yield these two; they are listed so that the switch covers the
        // whole enum.
        case ProfileMenuModel::Item::header:
        case ProfileMenuModel::Item::noWindow:
            break;
        }
        if (made)
            m_actions.insert(int(item), made);
    }
}
