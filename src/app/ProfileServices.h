#pragma once

#include <QString>
#include <QStringList>
#include <functional>

class ProfileActions;
class WorkspaceManager;

// What the profile switcher and the Profile menu need of the application, asked for only when used: a window
// shows itself before the workspace manager exists.
struct ProfileServices
{
    std::function<WorkspaceManager &()> manager;
    std::function<ProfileActions &()> actions;
    // Opens a new main window on a profile id.
    std::function<void(const QString &)> openWindow;
    // The program's arguments ("--demo-profiles" opens the panel by itself).
    QStringList arguments;
};
