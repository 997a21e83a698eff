#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// The sidebar's backups menu as data: its items in order, with the recent-backups submenu made from the
// backup files at the time the menu is built.
namespace BackupMenuModel {

enum class Action
{
    none,          // a divider, a submenu or a disabled text
    toFolder,      // save panel, then the bundle written there
    restoreFile,   // open panel, then confirmation and restore
    quick,         // a new file in the backups folder
    restoreRecent, // confirmation, then restore from `path`
    showFolder,    // the backups folder in the file manager
};

struct Entry
{
    enum class Kind
    {
        item,
        divider,
        submenu
    };
    Kind kind = Kind::item;
    Action action = Action::none;
    QString title;
    QString symbol; // empty: no icon
    QString path;   // the backup file of a recent entry
    bool enabled = true;
    QList<Entry> children; // the submenu's entries
};

inline constexpr int recentLimit = 10;

// The whole menu for the given backup files (newest first, as the task store lists them).
QList<Entry> build(const QStringList &backups);
// The submenu alone: the first recentLimit files, or one disabled "No backups yet".
QList<Entry> recent(const QStringList &backups);
// A backup file's menu title: its name without the extension, with every "backup_" taken out.
QString recentTitle(const QString &path);

} // namespace BackupMenuModel
