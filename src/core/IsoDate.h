#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QLatin1StringView>
#include <QStringView>
#include <optional>

// Date-times in files and on the wire: RFC 3339 in UTC with "Z" and whole seconds, nothing else.
// Reading is strict on purpose: a fraction, an offset or a missing zone is not this form.
namespace IsoDate {
// "2025-03-30T07:05:00Z"; the fraction of a second is dropped (floored), earlier instants included.
QByteArray format(const QDateTime &instant);
void appendTo(QByteArray &out, const QDateTime &instant);
std::optional<QDateTime> parse(QStringView text);
// The same for bytes taken as Latin-1 (such as a parser's view of UTF-8): no text is made to read them.
std::optional<QDateTime> parse(QLatin1StringView text);
// Drops the milliseconds, as writing and reading back would.
QDateTime floorToSecond(const QDateTime &instant);
} // namespace IsoDate
