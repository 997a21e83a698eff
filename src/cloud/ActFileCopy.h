#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>

// The act files a copied case takes along. All live side by side in the one act folder, so a copy of a case
// must get copies of its files under new names: otherwise deleting the case in one profile would delete the
// act of the other. Every name handled here is a plain file name.
namespace ActFileCopy {

// A new UUID (upper case, hyphenated), then "." and the stored name's extension when it has one.
QString freshName(const QString &stored);
// The extension as a path's last component shows it: after the last ".", not for a leading dot; may be empty.
QString extension(const QString &stored);

// A regular file of that name is in the act folder (the folder is created if it is missing).
bool exists(const QString &stored);
// Writes downloaded bytes under that name, atomically; false when it could not be written.
bool write(const QString &stored, const QByteArray &bytes);
// Copies the file to a fresh name and answers that name; nothing when the copy failed.
std::optional<QString> duplicate(const QString &stored);
// Removes copies that are not going to be used after all.
void discard(const QStringList &names);

} // namespace ActFileCopy
