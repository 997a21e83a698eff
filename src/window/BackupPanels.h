#pragma once

#include <QString>

class QWidget;
class TaskStore;

// The file panels and the confirmation of the backups menu: save a backup where the user chooses, restore
// from a chosen file, restore from a listed backup after asking. All report through the store's toast.
namespace BackupPanels {
void backupToFolder(TaskStore &store, QWidget *parent);
void restoreFromFile(TaskStore &store, QWidget *parent);
void confirmRestore(TaskStore &store, const QString &path, QWidget *parent);
// The restore itself, once confirmed: a file that is not a backup changes nothing and says so.
void restore(TaskStore &store, const QString &path);
} // namespace BackupPanels
