#pragma once

#include "CourtCase.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

// The stored copies of court acts in the act folder, by their plain names as attachments keep them.
namespace ActFiles {

// The stored files the cases name (plain names only), each once.
QStringList namedBy(const QList<CourtCase> &cases);
// Those of `names` that a case of `cases` or of any profile's case file names.
QSet<QString> stillNamed(const QStringList &names, const QList<CourtCase> &cases = {});
// Whether a case of `cases` or of any profile's case file names `name`.
bool isNamed(const QString &name, const QList<CourtCase> &cases = {});
// Moves the file to the desktop's trash, so that a mistaken deletion can be undone from the file manager;
// deletes it where there is no trash. Only a file (or link) directly in the act folder is touched.
void trash(const QString &name);
// Trashes those of `names` that no case (of `cases` or of any profile) names any more.
void trashUnnamed(const QStringList &names, const QList<CourtCase> &cases = {});
// Deletes the file for good: a copy only this program made and nothing refers to.
void remove(const QString &name);

} // namespace ActFiles
