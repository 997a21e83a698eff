#pragma once

#include "CaseStore.h"
#include "CourtCase.h"
#include "CourtController.h"
#include "WorkspaceManager.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <functional>

// What the hearings page and its rows act through: the workspace's case store, the window's intake
// controller and, for copying cases to another profile, the workspace manager and the copy operation.
struct CaseActions
{
    // Asks for confirmation, then copies the cases (act files included) into the profile `to`.
    using CopyToProfile = std::function<void(const QList<CourtCase> &cases, const QString &to)>;

    QPointer<CaseStore> store;
    QPointer<CourtController> court;
    QPointer<WorkspaceManager> manager;
    CopyToProfile copyToProfile;
};
