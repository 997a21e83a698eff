#pragma once

#include "CourtCase.h"
#include "MatrixTask.h"

#include <QString>
#include <optional>

// Keeps the local version of a case that lost a conflict with the server, so that nothing the user typed
// disappears without a trace: one JSON file per lost version in the "Backups" folder. The files end in
// ".conflict", not ".json", so the backup list, its limit and restore leave them alone.
class ConflictCopy
{
public:
    // Writes the case; returns the new file's name (without folder), or nothing when it could not be written.
    static std::optional<QString> write(const CourtCase &lost);
    // The same for a task that lost a conflict (a list of one task, as the task file holds them).
    static std::optional<QString> write(const MatrixTask &lost);
    // Tells the user where the lost version went (or that it could not be kept) through the toast.
    static void announce(const CourtCase &lost, const std::optional<QString> &fileName);
    static void announce(const MatrixTask &lost, const std::optional<QString> &fileName);
};
