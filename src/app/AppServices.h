#pragma once

#include <functional>

class TaskStore;
class WorkspaceManager;

// The process-wide objects a window needs, handed out on first request: a window shows itself before the
// default task store and the workspace manager are made, so that start-up does not wait for the case files.
struct AppServices
{
    std::function<TaskStore &()> defaultStore;
    std::function<WorkspaceManager &()> manager;
};
