#pragma once

#include "CourtCase.h"

#include <QByteArray>
#include <QList>
#include <cstddef>
#include <optional>

// A case list read straight from a file's bytes, without a document tree in between: half the memory and a
// fraction of the time of the general decode for a big list. It reads only what the case coder writes; a
// null, an unknown or repeated member, a member of another kind, a bad date or id, or bad JSON give no
// result, and the caller decodes the bytes the general way, which says what is wrong. Texts that recur from
// case to case (courts, judges, parties, rooms, kinds of acts) share one copy. Any thread.
class CaseListReader
{
public:
    // What the parser may read past the end of the bytes.
    static constexpr size_t padding = 64;

    static std::optional<QList<CourtCase>> read(const QByteArray &json);
    // Bytes read in place when `capacity` leaves `padding` after them (such as a file mapped with its room);
    // others are copied first.
    static std::optional<QList<CourtCase>> read(const char *bytes, size_t size, size_t capacity);
};
