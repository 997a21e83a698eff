/*
 * Builds menu entries from the `MenuCommands` table and carries out the chosen ones. `addTo` fills
 * a window's menu with the commands, the additions of the hooks and the two pickers, while
 * `addWindowless` makes the shorter menu. Both create entries through `addCommand` and end in
 * `perform`, asking for the task store at the click, not when the menu is built. The hook list is
 * shared by all menus, so a hook has to be registered before the menus that should show it are
 * built.
 */
#include "FileMenu.h"

#include "AppTheme.h"
#include "CourtController.h"
#include "CourtSheet.h"
#include "FileOpsPanels.h"
#include "L10n.h"
#include "Lang.h"
#include "SettingsWatch.h"
#include "TaskStore.h"
#include "WindowRoot.h"

#include <QActionGroup>
#include <QMenu>
#include <QPointer>

using namespace Qt::Literals::StringLiterals;

namespace {

// Each command entry carries its command's number under this name, so `action` finds it whatever
// language the text is in.
const char *commandProperty = "menuCommand";

QAction *addCommand(QMenu *menu, const MenuCommands::Item &item)
{
    if (item.dividerBefore)
        menu->addSeparator();
    QAction *a = menu->addAction(MenuCommands::text(item.command));
    a->setShortcut(item.shortcut);
    a->setProperty(commandProperty, int(item.command));
    return a;
}

// The choice is written, and the look follows on the next turn of the event loop: the menu holding the
// chosen entry is rebuilt then, not while it is still handling the click.
void chosen()
{
    QMetaObject::invokeMethod(
        &SettingsWatch::shared(), [] { SettingsWatch::shared().check(); }, Qt::QueuedConnection);
}

} // namespace

void FileMenu::perform(MenuCommands::Command command, CourtController *court, TaskStore &store,
                       QWidget *parent)
{
    using C = MenuCommands::Command;
    // Checked here as well as in the menu because `perform` can be called directly. The first four
    // cases dereference `court` and rely on this return.
    if (!MenuCommands::isEnabled(command, court != nullptr))
        return;
    switch (command) {
    case C::addAct:
        court->pickFiles(std::nullopt);
        break;
    case C::pasteLink:
        court->setSheet(CourtSheet::link(std::nullopt));
        break;
    case C::hearingsCSV:
        court->exportCSV();
        break;
    case C::hearingsICS:
        court->exportICS();
        break;
    case C::backup:
        store.makeBackup();
        break;
    case C::backupToFolder:
        FileOps::backupToFolder(store, parent);
        break;
    case C::restoreFile:
    case C::importFile:
        FileOps::restoreFromFile(store, parent);
        break;
    case C::exportJSON:
        FileOps::exportJSON(store, parent);
        break;
    case C::exportCSV:
        FileOps::exportCSV(store, parent);
        break;
    case C::clearDone:
        store.clearDone();
        break;
    }
}

// Created at the first call, so a hook can be registered at any moment, even during static
// initialisation.
QList<FileMenu::Hook> &FileMenu::hooks()
{
    static QList<Hook> list;
    return list;
}

// Hooks stay for the life of the process, so whatever one captures must remain usable that long.
void FileMenu::addHook(Hook hook)
{
    hooks().append(std::move(hook));
}

void FileMenu::addTo(QMenu *menu, WindowRoot *window, Store store)
{
    // Becomes null when the window is destroyed. `refresh` below is tied to the menu, which may
    // outlive the window, and then simply disables the court entries.
    const QPointer<WindowRoot> w(window);
    QList<QAction *> courtActions;
    for (const MenuCommands::Item &item : MenuCommands::items()) {
        QAction *a = addCommand(menu, item);
        const MenuCommands::Command command = item.command;
        // The controller is the window's at the moment of the choice: a switch of profile replaces it.
        QObject::connect(a, &QAction::triggered, window, [w, store, command] {
            if (w)
                perform(command, w->court(), store(), w);
        });
        if (item.needsCourt)
            courtActions.append(a);
    }
    // The plain pointers are fine to capture: the entries belong to `menu`, which is also the
    // receiver of both connections, so they end together.
    const auto refresh = [w, courtActions] {
        for (QAction *a : courtActions)
            a->setEnabled(w && w->court());
    };
    refresh();
    // Opening the menu is not the only moment that counts: a shortcut works while the menu is
    // closed, so the enabled state must also follow the window's content as it is built.
    QObject::connect(window, &WindowRoot::contentBuilt, menu, refresh);
    QObject::connect(menu, &QMenu::aboutToShow, menu, refresh);
    // The separator goes in whether or not the hook adds an entry; QMenu by default shows
    // neighbouring separators as one.
    for (const Hook &hook : std::as_const(hooks())) {
        menu->addSeparator();
        hook(menu, window);
    }
    menu->addSeparator();
    addPickers(menu);
}

void FileMenu::addWindowless(QMenu *menu, Store store)
{
    bool first = true;
    for (MenuCommands::Command command : MenuCommands::windowless()) {
        MenuCommands::Item item = MenuCommands::item(command);
        // The first windowless command, `backup`, asks for a divider, which would put a line above
        // the group. `item` is a copy, so the shared table keeps its value.
        item.dividerBefore = item.dividerBefore && !first;
        first = false;
        QAction *a = addCommand(menu, item);
        // Passing no controller is allowed because `windowless` leaves out the commands that need
        // one.
        QObject::connect(a, &QAction::triggered, menu,
                         [store, command] { perform(command, nullptr, store(), nullptr); });
    }
}

// The check marks are set from the current choices while the menu is built. Each group is
// exclusive by default, so a click moves the mark. The entries' data holds the language code or
// raw theme value, which does not depend on the displayed text.
void FileMenu::addPickers(QMenu *menu)
{
    QMenu *languages = menu->addMenu(L(u"language"_s));
    languages->setObjectName(u"languageMenu"_s);
    auto *langGroup = new QActionGroup(languages);
    const Lang current = Langs::current();
    for (Lang lang : Langs::all()) {
        QAction *a = languages->addAction(Langs::name(lang));
        a->setCheckable(true);
        a->setChecked(lang == current);
        a->setData(Langs::code(lang));
        langGroup->addAction(a);
        QObject::connect(a, &QAction::triggered, languages, [lang] {
            Langs::setCurrent(lang);
            chosen();
        });
    }

    QMenu *themes = menu->addMenu(L(u"theme"_s));
    themes->setObjectName(u"themeMenu"_s);
    auto *themeGroup = new QActionGroup(themes);
    const AppTheme theme = AppThemes::current();
    for (AppTheme t : AppThemes::all()) {
        QAction *a = themes->addAction(AppThemes::name(t));
        a->setCheckable(true);
        a->setChecked(t == theme);
        a->setData(AppThemes::raw(t));
        themeGroup->addAction(a);
        QObject::connect(a, &QAction::triggered, themes, [t] {
            AppThemes::setCurrent(t);
            chosen();
        });
    }
}

QAction *FileMenu::action(const QMenu *menu, MenuCommands::Command command)
{
    // The validity test matters: separators and hook entries lack the property, an invalid variant
    // converts to 0, and 0 is also the number of `addAct`.
    for (QAction *a : menu->actions())
        if (a->property(commandProperty).isValid() && a->property(commandProperty).toInt() == int(command))
            return a;
    return nullptr;
}

// Searches by the object name set in `addPickers`; the result is null for a menu built by
// `addWindowless`, which has no pickers.
QMenu *FileMenu::languageMenu(const QMenu *menu)
{
    return menu->findChild<QMenu *>(u"languageMenu"_s);
}

QMenu *FileMenu::themeMenu(const QMenu *menu)
{
    return menu->findChild<QMenu *>(u"themeMenu"_s);
}
