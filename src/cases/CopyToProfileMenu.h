#pragma once

#include "CaseActions.h"

#include <QList>
#include <QString>

class QMenu;

// The "Copy to" submenu of a case: one entry per other profile, the local database first.
class CopyToProfileMenu
{
public:
    struct Target
    {
        QString id;
        QString title; // the profile's e-mail (or the local database's name), "  ·  ", where it lives
    };

    // Every profile but the current one: "local", then the saved profiles in their order.
    static QList<Target> targets(const WorkspaceManager &manager, const QString &currentId);

    // Adds the submenu for `cases` to `menu`; nothing when there is no other profile. Without a manager or a
    // copy operation the entry is there but disabled. Returns whether anything was added.
    static bool addTo(QMenu &menu, const QList<CourtCase> &cases, const CaseActions &actions);
};
