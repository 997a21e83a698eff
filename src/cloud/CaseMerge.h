#pragma once

#include "CourtCase.h"

#include <QDateTime>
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

    // One case changed here and on the server since `base`, the server's version the local edit started from
    // (none: the case never came from the server). Each field, and each hearing and attachment by its id,
    // that only one side changed takes that side's value; where both changed it differently, the side edited
    // later wins (`localAt` and `serverAt` on one time line; a tie goes to the server) and the other side's
    // whole version is `lost`, to be kept aside. The result does not depend on which side is which.
    struct ThreeWay
    {
        CourtCase merged;
        std::optional<CourtCase> lost;
    };
    static ThreeWay threeWay(const std::optional<CourtCase> &base, const CourtCase &local,
                             const CourtCase &server, const QDateTime &localAt, const QDateTime &serverAt);
    // Equal in everything a user edits (not the `created` and `updated` stamps).
    static bool sameContent(const CourtCase &a, const CourtCase &b);

    // How many ids of `before` are not in `after`.
    static qsizetype removed(const QList<CourtCase> &before, const QList<CourtCase> &after);

    // The list with its first case of `replacement.id` replaced in place, or nothing when there is none.
    static std::optional<QList<CourtCase>> replaceFirst(const QList<CourtCase> &list,
                                                        const CourtCase &replacement);

    // The first case with this id, or nothing.
    static const CourtCase *find(const QList<CourtCase> &list, const QUuid &id);
};
