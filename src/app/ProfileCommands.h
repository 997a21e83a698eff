#pragma once

#include "ProfileMenuModel.h"

#include <QHash>
#include <QMenu>
#include <QPointer>

class ProfileHost;

// The Profile menu of a main window's menu bar: show another profile in this window (Ctrl+Alt+1 … 9), open
// one in a new window, add an online account, the account sheet and a sync of an online profile, copy all
// cases to another profile, remove the window's online profile. It acts at once on the profile the window
// shows at that moment. The items are made again whenever the profile list or the window's profile changes,
// so the keys work while the menu is closed.
class ProfileCommands : public QMenu
{
    Q_OBJECT
public:
    ProfileCommands(ProfileHost *host, QWidget *parent = nullptr);

    // What the menu holds now, top to bottom (the model's items).
    QList<ProfileMenuModel::Item> layout() const { return m_layout; }
    // The item of a profile in the "this window" section, by its place in the list.
    QAction *profileAction(int index) const;
    QAction *action(ProfileMenuModel::Item item) const;
    QMenu *newWindowMenu() const { return m_newWindow; }
    QMenu *copyMenu() const { return m_copy; }

    void rebuild();

private:
    QPointer<ProfileHost> m_host;
    QList<ProfileMenuModel::Item> m_layout;
    QList<QAction *> m_profileActions;
    QHash<int, QAction *> m_actions;
    QPointer<QMenu> m_newWindow;
    QPointer<QMenu> m_copy;
    bool m_following = false;
    bool m_opened = false;
};
