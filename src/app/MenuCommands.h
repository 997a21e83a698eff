#pragma once

#include <QKeySequence>
#include <QList>
#include <QString>

// The court-act, hearing and task commands of the application menu, in menu order: what each says, its
// shortcut, and when it can be chosen. The first four act on the intake controller of the window whose menu
// it is and need one; the task commands always act on the local database's task store and always work.
class MenuCommands
{
public:
    enum class Command
    {
        addAct,         // the open panel for court act files
        pasteLink,      // the link sheet
        hearingsCSV,    // the hearings CSV of the window's profile
        hearingsICS,    // the hearings calendar of the window's profile
        backup,         // a backup into the backups folder
        backupToFolder, // a backup into a folder the user chooses
        restoreFile,    // restore from a chosen file
        exportJSON,     // the tasks as a backup file
        exportCSV,      // the tasks CSV
        importFile,     // the same restore as restoreFile
        clearDone       // removes every done task, without asking
    };

    struct Item
    {
        Command command;
        QString key;    // string-table key of the text
        QString suffix; // put after the text ("…")
        QKeySequence shortcut;
        bool needsCourt;
        bool dividerBefore;
    };

    static const QList<Item> &items();
    static const Item &item(Command command);
    // The text in the current language.
    static QString text(Command command);
    static bool isEnabled(Command command, bool hasCourt);
    // The commands that work without any main window (the tray's menu).
    static QList<Command> windowless();
};
