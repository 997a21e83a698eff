#pragma once

#include "CourtCase.h"

#include <QByteArray>
#include <QList>
#include <optional>

// A case list read straight from a file's bytes, without a document tree in between: half the memory and a
// fraction of the time of the general decode for a big list. It reads only what the case coder writes; a
// null, an unknown or repeated member, a member of another kind, a bad date or id, or bad JSON give no
// result, and the caller decodes the bytes the general way, which says what is wrong. Texts that recur from
// case to case (courts, judges, parties, rooms, kinds of acts) share one copy. Any thread.
class CaseListReader
{
public:
    static std::optional<QList<CourtCase>> read(const QByteArray &json);
};
