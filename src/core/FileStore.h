#pragma once

#include <QByteArray>
#include <QFileDevice>
#include <QIODevice>
#include <QString>
#include <QStringList>
#include <array>
#include <functional>
#include <optional>

// File access shared by the stores: whole-file reads that tell "missing" from "there but unreadable", atomic
// replacement, and keeping a damaged file aside so that a save never silently writes over it.
namespace FileStore {

enum class ReadState
{
    ok,
    missing,
    unreadable
};

struct ReadResult
{
    ReadState state = ReadState::missing;
    QByteArray data;
};

// The file `name` directly in the storage root.
QString pathInRoot(const QString &name);

ReadResult read(const QString &path);

// What tells one version of a file from another without reading it: inode, size and modification time (ns).
// A file replaced by renaming gets a new inode. Nothing when the file is not there.
using Stamp = std::array<qint64, 4>;
std::optional<Stamp> stamp(const QString &path);

// Writes aside, then replaces `path`; on failure the old file stays whole. `error` gets the reason.
bool writeAtomically(const QString &path, const QByteArray &data, QString *error = nullptr);
// The same, for content written piece by piece: `produce` writes to the device and returns false on failure.
bool writeAtomically(const QString &path, const std::function<bool(QIODevice &)> &produce,
                     QString *error = nullptr);
// What a writer does between the steps of an atomic write, on the writing thread.
struct WriteSteps
{
    // The new file's content is complete and not yet durable (`file` is the new file: read it, don't write).
    std::function<void(QFileDevice &file)> written;
    // The content is on the disk and the file is about to be put in place; false (with the reason) abandons
    // the write.
    std::function<bool(QString *error)> beforeCommit;
};
bool writeAtomically(const QString &path, const std::function<bool(QIODevice &)> &produce, QString *error,
                     const WriteSteps &steps);
// Test hook: from now on each atomic write (the stores', the settings', the backups') fails once `bytes` of
// it are written, with the reason a full disk gives; std::nullopt lifts the limit.
void failWritesAfter(std::optional<qint64> bytes);

// Writes `data` to `path` only if no file is there, in one step: a reader sees the whole file or none, and a
// file another process made meanwhile is kept. False when the file was there or could not be written.
bool createAtomically(const QString &path, const QByteArray &data);

// Moves `path` to a free name beside it ("cases.json.unreadable-20250301-091500"); returns that name (without
// folder), or nothing when the move failed. A file that has gone meanwhile needs no keeping: the result is
// then an empty text.
std::optional<QString> setAside(const QString &path);

// Writes the content a store could not save into `path` to a copy of its own beside it
// ("cases.json.unsaved-20250301-091500"), for the next start to offer; its whole path, or nothing with the
// reason.
std::optional<QString> keepUnsaved(const QString &path, const QByteArray &data, QString *error = nullptr);
// The copies keepUnsaved() left in `folder`, by name.
QStringList unsavedCopies(const QString &folder);
bool isUnsavedCopy(const QString &path);

// Called before a store writes its file. When `keepAside` is set (the file was there but could not be read or
// decoded), moves the file aside first and tells the user through `tell`; returns false when that failed, and
// then the store must not write, and `error` gets the reason. Clears `keepAside` once the file is safe.
bool clearForWrite(const QString &path, bool &keepAside, const std::function<void(const QString &)> &tell,
                   QString *error = nullptr);
QString keptAsideMessage(const QString &asideName);

// Whether the caller runs on the application's main thread (where stores and toasts live).
bool onMainThread();

// Whether this process is the application, which owns the data files: its stores set damaged files aside as
// they load them and write the first run's tasks. Other processes (the widget host) only read until they
// change something. Set once at start.
void setOwner(bool owner);
bool isOwner();

} // namespace FileStore
