#pragma once

#include "MenuCommands.h"

#include <functional>

class CourtController;
class QAction;
class QMenu;
class QWidget;
class TaskStore;
class WindowRoot;

// The command group of the application menu as actions: the court-act and hearing commands of one main
// window, the task commands on the local database's task store, and the language and theme choices. A
// command that needs the window's intake controller is disabled while the window has none.
class FileMenu
{
public:
    using Store = std::function<TaskStore &()>;
    // Adds more commands to every window's menu (the update check's, for one): each hook adds its actions
    // after the task commands, before the language and theme choices, in every menu built from then on.
    using Hook = std::function<void(QMenu *menu, WindowRoot *window)>;
    static void addHook(Hook hook);

    // Adds the whole group for `window` to `menu`.
    static void addTo(QMenu *menu, WindowRoot *window, Store store);
    // Adds the commands that need no window (the tray's menu); panels open without a parent window.
    static void addWindowless(QMenu *menu, Store store);
    // Runs a command now; one that needs a controller does nothing without one.
    static void perform(MenuCommands::Command command, CourtController *court, TaskStore &store,
                        QWidget *parent);

    // The action of a command in `menu`, or none.
    static QAction *action(const QMenu *menu, MenuCommands::Command command);
    // The choices of the language and theme submenus.
    static QMenu *languageMenu(const QMenu *menu);
    static QMenu *themeMenu(const QMenu *menu);

private:
    static QList<Hook> &hooks();
    static void addPickers(QMenu *menu);
};
