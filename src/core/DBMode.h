#pragma once

#include <QString>
#include <optional>

// The database mode of older versions, read once by the settings migration.
enum class DBMode
{
    local,
    online
};

namespace DBModeText {
std::optional<DBMode> fromText(const QString &text);
QString toText(DBMode mode);
} // namespace DBModeText
