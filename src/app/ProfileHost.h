#pragma once

#include "ProfileServices.h"

#include <QObject>
#include <QPointer>
#include <functional>

class CourtController;
class ProfileActions;
class ProfileSwitcher;
class WindowRoot;
class Workspace;
class WorkspaceManager;

// The profile operations of one main window, shared by its profile switcher and its Profile menu, and the
// one who puts a switcher into every main view the window builds (a new profile, a new language or theme).
// A child of the window; the operations act on the workspace and controller they are given, which the
// callers take from the window at the moment the user acts.
class ProfileHost : public QObject
{
    Q_OBJECT
public:
    // The panel's buttons act this long after the panel was asked to close, so that no sheet or alert opens
    // while it is still on screen.
    static constexpr int actionDelayMs = 150;

    // The window's host, made on the first call (later calls return it as it is).
    static ProfileHost *attach(WindowRoot *window, ProfileServices services);

    WindowRoot *window() const { return m_window; }
    WorkspaceManager &manager() const { return m_services.manager(); }
    ProfileActions &actions() const { return m_services.actions(); }
    const QStringList &arguments() const { return m_services.arguments; }
    // The switcher of the window's current main view.
    ProfileSwitcher *switcher() const;

    void openWindow(const QString &id) const;
    // The Profile menu's switch: "lastProfile" first, then the window's value (for the profile already shown
    // only the record is written again).
    void setProfile(const QString &id) const;
    void addAccount(CourtController *court) const;
    void manageAccount(CourtController *court) const;
    // One sync pass of an online workspace, not waited for; nothing for the local database.
    void syncNow(Workspace *workspace) const;
    // Every case of the workspace into profile `to`, after the user's confirmation.
    void copyAll(Workspace *workspace, const QString &to) const;
    // Asks first (a warning with Remove and Cancel); on Remove records and shows the local database through
    // `switchTo`, then removes the profile in the background. False when the user cancelled.
    bool confirmRemove(Workspace *workspace, CourtController *court,
                       const std::function<void(const QString &)> &switchTo) const;

Q_SIGNALS:
    // A new main view got its switcher.
    void switcherMounted(ProfileSwitcher *switcher);

private:
    ProfileHost(WindowRoot *window, ProfileServices services);
    void followContent();
    void mount();

    WindowRoot *m_window;
    ProfileServices m_services;
    QPointer<ProfileSwitcher> m_switcher;
};
