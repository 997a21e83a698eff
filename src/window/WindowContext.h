#pragma once

#include <QString>
#include <functional>

class CourtController;
class Workspace;
class WorkspaceManager;

// What the views of one main window work with: the window's workspace (its stores), the window's own intake
// controller, the workspace manager and the window's profile switch. The window owns them or holds them for
// as long as its content lives; views only keep these pointers.
struct WindowContext
{
    using SwitchProfile = std::function<void(const QString &profileId)>;

    Workspace *workspace = nullptr;
    CourtController *court = nullptr;
    WorkspaceManager *manager = nullptr;
    // Shows another profile in this window; outside a window it does nothing.
    SwitchProfile switchProfile = [](const QString &) {};
};
