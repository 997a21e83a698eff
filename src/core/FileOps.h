#pragma once

#include <QString>

// Small helpers of the file panels.
namespace FileOps {
// The current local time as "yyyy-MM-dd_HH-mm", for proposed export and backup file names.
QString stamp();
} // namespace FileOps
