#pragma once

#include "ActReaderError.h"

#include <QByteArray>
#include <QString>
#include <variant>

// A whole file in memory, refused past a size no court act reaches, so a stray disk image cannot take all the
// memory. A file that cannot be opened carries the system's reason.
namespace FileBytes {
constexpr qint64 defaultLimit = 256 * 1024 * 1024;
std::variant<QByteArray, ActReaderError> read(const QString &path, qint64 limit = defaultLimit);
QByteArray head(const QString &path, qint64 length);
} // namespace FileBytes
