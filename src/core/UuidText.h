#pragma once

#include <QByteArray>
#include <QLatin1StringView>
#include <QStringView>
#include <QUuid>
#include <optional>

// UUIDs as text: written as 36 upper-case hexadecimal characters in 8-4-4-4-12 groups, read in either case.
// No braces, no other lengths.
namespace UuidText {
QByteArray format(const QUuid &id);
QString toString(const QUuid &id);
std::optional<QUuid> parse(QStringView text);
// The same for bytes taken as Latin-1 (such as a parser's view of UTF-8): no text is made to read them.
std::optional<QUuid> parse(QLatin1StringView text);
} // namespace UuidText
