/*
 * Maps the two modes to fixed words and back; matching is exact, including case, and other text
 * gives nullopt.
 */
#include "DBMode.h"

namespace DBModeText {

std::optional<DBMode> fromText(const QString &text)
{
    if (text == u"local")
        return DBMode::local;
    if (text == u"online")
        return DBMode::online;
    return std::nullopt;
}

QString toText(DBMode mode)
{
    return mode == DBMode::local ? QStringLiteral("local") : QStringLiteral("online");
}

} // namespace DBModeText
