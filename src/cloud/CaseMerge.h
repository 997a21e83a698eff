#pragma once

#include "CourtCase.h"

#include <QList>
#include <QSet>
#include <QUuid>
#include <optional>

// How the server's case list and the local one become one list. Pure functions, so that they can be checked
// with tables and measured on large lists.
class CaseMerge
{
public:
    // The list the store should hold after a fetch: the server's cases that wait for nothing here, then the
    // local cases still waiting for their upload (their local version wins); a case waiting for its deletion
    // does not come back. Cases keep the order the store had; cases new to the store follow them, oldest
    // `created` first.
    static QList<CourtCase> merge(const QList<CourtCase> &local, const QList<CourtCase> &server,
                                  const QSet<QUuid> &pendingPut, const QSet<QUuid> &pendingDelete);

    // The list with its first case of `replacement.id` replaced in place, or nothing when there is none.
    static std::optional<QList<CourtCase>> replaceFirst(const QList<CourtCase> &list,
                                                        const CourtCase &replacement);

    // The first case with this id, or nothing.
    static const CourtCase *find(const QList<CourtCase> &list, const QUuid &id);
};
