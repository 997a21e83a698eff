#pragma once

#include "SavedProfile.h"

#include <QKeySequence>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

class WorkspaceManager;

// What the profile panel and the Profile menu offer for one window: a line per profile (the local database
// first, then the saved profiles in saved order) and which operations apply. Free of widgets; the panel and
// the menu lay it out.
class ProfileMenuModel
{
public:
    // Profiles 1 to 9 have a key each.
    static constexpr int shortcutCount = 9;

    struct Entry
    {
        QString id;
        int index = 0;    // place in the list; 0 is the local database
        QString title;    // the e-mail, or the local database's name
        QString subtitle; // the server's label, or "This device"
        bool current = false;

        // Title and subtitle on one line, for menus.
        QString longTitle() const;
        // The menu's picture: a tick for the window's own profile, else a drive or a cloud.
        QString symbol() const;
        std::optional<QKeySequence> shortcut() const { return ProfileMenuModel::shortcut(index); }
    };

    // What the panel and the menu show, top to bottom.
    enum class Item
    {
        header,    // the panel's title
        switchTo,  // the menu's section of profiles to show in this window
        profiles,  // the panel's rows, or the menu's profile items
        newWindow, // submenu: open a profile in a new window
        divider,
        addAccount,
        account,
        syncNow,
        copyAll, // menu (panel) or submenu (menu bar) of the other profiles
        remove,
        noWindow // the menu bar's only item when no main window is there
    };

    // For the window showing `currentId`; `online` says whether its workspace has a saved profile.
    ProfileMenuModel(const WorkspaceManager &manager, const QString &currentId, bool online);

    const QList<Entry> &entries() const { return m_entries; }
    // The other profiles, in list order.
    QList<Entry> copyTargets() const;
    bool isOnline() const { return m_online; }
    // Copying needs a second profile to copy to.
    bool canCopy() const { return m_entries.size() >= 2; }

    QList<Item> panelItems() const;
    QList<Item> menuItems() const;
    static QList<Item> noWindowItems() { return {Item::noWindow}; }

    // Ctrl+Alt+1 … 9 for the first nine profiles; none after them.
    static std::optional<QKeySequence> shortcut(int index);
    // The key as the desktop writes it, for the panel's rows; empty after the ninth.
    static QString hint(int index);
    // The e-mail of the saved profile `id`, or the local database's name.
    static QString title(const QString &id, const QList<SavedProfile> &profiles);

private:
    QList<Entry> m_entries;
    bool m_online = false;
};
