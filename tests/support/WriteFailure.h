#pragma once

#include "FileStore.h"

#include <QString>
#include <cerrno>

// While alive, every atomic write of this process (the stores', the settings', the backups') fails once
// `bytes` of it are written, as on a disk that fills up midway; the file it was to replace stays whole.
class WriteFailure
{
public:
    explicit WriteFailure(qint64 bytes) { FileStore::failWritesAfter(bytes); }
    ~WriteFailure() { FileStore::failWritesAfter(std::nullopt); }
    WriteFailure(const WriteFailure &) = delete;
    WriteFailure &operator=(const WriteFailure &) = delete;

    // What the failed write reports: the system's words for a full disk.
    static QString reason() { return qt_error_string(ENOSPC); }
};
