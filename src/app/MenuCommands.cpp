/*
 * Keeps the menu commands in one constant table, from which their text, enabled state and
 * windowless subset are derived. A new command needs an enum value and a row here, and a case in
 * `FileMenu::perform`.
 */
#include "MenuCommands.h"

#include "L10n.h"

using namespace Qt::Literals::StringLiterals;

const QList<MenuCommands::Item> &MenuCommands::items()
{
    using C = Command;
    const auto shift = [](Qt::Key key) { return QKeySequence(Qt::CTRL | Qt::SHIFT | key); };
    // Row order is menu order. The two closing values are `needsCourt` and `dividerBefore`.
    static const QList<Item> list{
        {C::addAct, u"m.addAct"_s, QString(), shift(Qt::Key_A), true, false},
        {C::pasteLink, u"act.link"_s, u"…"_s, shift(Qt::Key_L), true, false},
        {C::hearingsCSV, u"m.casesCSV"_s, QString(), QKeySequence(), true, false},
        {C::hearingsICS, u"ics.export"_s, QString(), shift(Qt::Key_K), true, false},
        {C::backup, u"m.backup"_s, QString(), shift(Qt::Key_B), false, true},
        {C::backupToFolder, u"b.toFolder"_s, QString(), shift(Qt::Key_S), false, false},
        {C::restoreFile, u"b.restoreFile"_s, QString(), shift(Qt::Key_R), false, false},
        {C::exportJSON, u"m.json"_s, QString(), QKeySequence(Qt::CTRL | Qt::Key_E), false, true},
        {C::exportCSV, u"m.tasksCSV"_s, QString(), QKeySequence(), false, false},
        {C::importFile, u"m.import"_s, QString(), QKeySequence(Qt::CTRL | Qt::Key_O), false, false},
        {C::clearDone, u"m.clear"_s, QString(), QKeySequence(), false, true},
    };
    return list;
}

const MenuCommands::Item &MenuCommands::item(Command command)
{
    for (const Item &i : items())
        if (i.command == command)
            return i;
    // Each enum value must have a row: reaching this point is undefined behaviour, not a reported
    // error.
    Q_UNREACHABLE();
}

QString MenuCommands::text(Command command)
{
    const Item &i = item(command);
    // Looked up on each call, so a menu rebuilt after a language change gets the new text.
    return L(i.key) + i.suffix;
}

bool MenuCommands::isEnabled(Command command, bool hasCourt)
{
    return !item(command).needsCourt || hasCourt;
}

QList<MenuCommands::Command> MenuCommands::windowless()
{
    QList<Command> out;
    for (const Item &i : items())
        if (!i.needsCourt)
            out.append(i.command);
    return out;
}
