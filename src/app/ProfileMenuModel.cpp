/*
 * Works out what the panel and the menu show for one window. The constructor copies the manager's
 * profiles into entries, and the two item lists then depend on just two facts: whether the window
 * is online and whether there are at least two entries. The model does not follow the manager, so
 * its users build a new one after a change.
 */
#include "ProfileMenuModel.h"

#include "L10n.h"
#include "Workspace.h"
#include "WorkspaceManager.h"

using namespace Qt::Literals::StringLiterals;

QString ProfileMenuModel::Entry::longTitle() const
{
    return title + u"  \u00b7  "_s + subtitle;
}

QString ProfileMenuModel::Entry::symbol() const
{
    if (current)
        return u"checkmark"_s;
    return id == Workspace::localID ? u"internaldrive"_s : u"cloud"_s;
}

ProfileMenuModel::ProfileMenuModel(const WorkspaceManager &manager, const QString &currentId, bool online)
    : m_online(online)
{
    const QStringList ids = manager.allIDs();
    m_entries.reserve(ids.size());
    for (qsizetype i = 0; i < ids.size(); ++i) {
        const QString &id = ids.at(i);
        // The index is the place in allIDs(), so rows, menu items and keys agree. An id that is
        // not among the saved profiles gets the local database's name.
        m_entries.append(
            Entry{id, int(i), title(id, manager.profiles()), manager.subtitle(id), id == currentId});
    }
}

QList<ProfileMenuModel::Entry> ProfileMenuModel::copyTargets() const
{
    // With the local database and profiles A and B, a window on A gets the local database and B.
    // If the window's id is no longer listed, nothing is left out.
    QList<Entry> out;
    for (const Entry &e : m_entries)
        if (!e.current)
            out.append(e);
    return out;
}

QList<ProfileMenuModel::Item> ProfileMenuModel::panelItems() const
{
    QList<Item> items{Item::header, Item::profiles, Item::divider, Item::addAccount};
    if (m_online)
        items << Item::account << Item::syncNow;
    // The panel leaves the copy menu out while there is nowhere to copy to.
    if (canCopy())
        items << Item::copyAll;
    if (m_online)
        items << Item::divider << Item::remove;
    return items;
}

QList<ProfileMenuModel::Item> ProfileMenuModel::menuItems() const
{
    // A local window gets seven items, ending with copyAll; an online one gets eleven, with
    // account and syncNow after addAccount and a last divider before remove.
    QList<Item> items{Item::switchTo, Item::profiles, Item::newWindow, Item::divider, Item::addAccount};
    if (m_online)
        items << Item::account << Item::syncNow;
    // The menu keeps the copy submenu, disabled while canCopy() is false.
    items << Item::divider << Item::copyAll;
    if (m_online)
        items << Item::divider << Item::remove;
    return items;
}

std::optional<QKeySequence> ProfileMenuModel::shortcut(int index)
{
    if (index < 0 || index >= shortcutCount)
        return std::nullopt;
    // Qt's digit keys are consecutive: index 0 gives Ctrl+Alt+1 and index 8 gives Ctrl+Alt+9.
    // Index 9 would run past the digits to the colon, hence the range check.
    return QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key(Qt::Key_1 + index));
}

QString ProfileMenuModel::hint(int index)
{
    const std::optional<QKeySequence> key = shortcut(index);
    return key ? key->toString(QKeySequence::NativeText) : QString();
}

QString ProfileMenuModel::title(const QString &id, const QList<SavedProfile> &profiles)
{
    for (const SavedProfile &p : profiles)
        if (p.id() == id)
            return p.email;
    return L(u"prof.local"_s);
}
