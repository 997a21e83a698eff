#pragma once

#include "FileOps.h"

#include <QString>

class QWidget;
class TaskStore;

// The file panels of the task data: a backup saved to a folder of the user's choice, a restore from a chosen
// file after a confirmation, and the tasks exported as CSV or as a backup file. The panels are modal to
// `parent` (to the application without one); they return at once and act when the user answers. Cancelling
// changes nothing and says nothing.
namespace FileOps {

// What follows a panel's answer, for a given file; every write replaces the file whole or not at all.
// A backup reports both outcomes as a toast.
bool saveBackupTo(TaskStore &store, const QString &path);
// The exports report a failure only.
bool exportJSONTo(TaskStore &store, const QString &path);
bool exportCSVTo(TaskStore &store, const QString &path);
// A file that cannot be read is reported with the reason, any other refused file as not a backup; success
// is reported by the store.
bool restoreFrom(TaskStore &store, const QString &path);

// "Velmora_backup_" + stamp() + ".json".
QString backupName();

void backupToFolder(TaskStore &store, QWidget *parent = nullptr);
void restoreFromFile(TaskStore &store, QWidget *parent = nullptr);
void confirmRestore(TaskStore &store, const QString &path, QWidget *parent = nullptr);
void exportCSV(TaskStore &store, QWidget *parent = nullptr);
void exportJSON(TaskStore &store, QWidget *parent = nullptr);

} // namespace FileOps
