#pragma once

#include "CloudSyncStatus.h"
#include "SavedProfile.h"

#include <QString>
#include <optional>

class Workspace;

// What the one-line sync status beside a profile says: an optional coloured dot and a text, red when the
// user has to act. Worked out in the current interface language.
struct ProfileStatusInfo
{
    enum class Dot
    {
        none,
        plan,      // the plan tint (green)
        doNow,     // the do-now tint (red)
        secondary, // secondary ink
        warning
    };

    Dot dot = Dot::none;
    QString text;
    bool alert = false; // the text in the do-now tint instead of secondary ink
    QString details;    // more than the line says (which files, the server's reasons); empty when nothing

    // `status` is none for a workspace without a sync engine (the local database).
    static ProfileStatusInfo of(const std::optional<CloudSyncStatus> &status,
                                const std::optional<SavedProfile> &profile);
    static ProfileStatusInfo of(const Workspace &workspace);
};
