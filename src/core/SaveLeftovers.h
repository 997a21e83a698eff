#pragma once

#include <QString>
#include <QStringList>

// The copies our own saves leave behind when the process is killed between writing a file's new copy and
// renaming it into place: "cases.json.QkTbzR" beside "cases.json" (an atomic replacement's), or
// "tasks.json.new-QkTbzR" (a first creation's). Each is a whole or partial copy of a store file, of no use
// once its save is gone. Only names that our store files and backups take, followed by the six random
// letters of such a copy, are ours; any other file, a copy named by a person ("cases.json.backup") or a
// damaged file set aside included, is never touched.
class SaveLeftovers
{
public:
    // The store file (a name in the same folder) whose cut-short save left `name`, or empty when `name` is
    // not such a copy. `inBackups`: the name lies in the backups folder, where the backups are the store
    // files.
    static QString storeFileOf(const QString &name, bool inBackups);

    // Removes the copies in `folder`; each one while its store file's lock is held, so a save another process
    // runs now keeps its copy. Returns the names removed.
    static QStringList removeIn(const QString &folder, bool inBackups);
    // In the storage root and its backups folder.
    static QStringList removeAll();
};
