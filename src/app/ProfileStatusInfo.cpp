#include "ProfileStatusInfo.h"

#include "CloudSync.h"
#include "DateText.h"
#include "L10n.h"
#include "Workspace.h"

using namespace Qt::Literals::StringLiterals;

ProfileStatusInfo ProfileStatusInfo::of(const std::optional<CloudSyncStatus> &status,
                                        const std::optional<SavedProfile> &profile)
{
    if (!status)
        return {Dot::none, L(u"prof.thisMac"_s), false};
    switch (status->kind()) {
    case CloudSyncStatus::Kind::ok:
        // The locale's own hour style: 12-hour with its marker where the language writes it so.
        return {Dot::plan, L(u"db.synced"_s) + u' ' + DateText::format(status->at(), u"jm"_s), false};
    case CloudSyncStatus::Kind::offline: {
        // Why, in plain words, and since when nothing has gone through.
        const QString why = status->message().isEmpty() ? L(u"db.offline"_s) : status->message();
        if (!status->at().isValid())
            return {Dot::doNow, why, false};
        return {Dot::doNow, L(u"db.failedSince"_s).arg(why, DateText::format(status->at(), u"jm"_s)), false};
    }
    case CloudSyncStatus::Kind::off:
        return {Dot::secondary, profile ? profile->host() : L(u"prof.thisMac"_s), false};
    case CloudSyncStatus::Kind::syncing:
        return {Dot::warning, L(u"db.syncing"_s), false};
    case CloudSyncStatus::Kind::needsLogin:
        return {Dot::doNow, L(u"acc.needLogin"_s), true};
    case CloudSyncStatus::Kind::certChanged:
        return {Dot::doNow, L(u"cloud.certChanged"_s), true};
    case CloudSyncStatus::Kind::keychain:
        // Not the network: the user has to unlock or set up the keyring.
        return {Dot::doNow, status->message(), true};
    case CloudSyncStatus::Kind::filesOwed:
        // Not "Synced": the server's cases name files it does not have yet.
        return {Dot::doNow, Lplural(u"db.filesOwed"_s, status->count()), false, status->message()};
    }
    return {Dot::none, L(u"prof.thisMac"_s), false};
}

ProfileStatusInfo ProfileStatusInfo::of(const Workspace &workspace)
{
    std::optional<CloudSyncStatus> status;
    if (const CloudSync *sync = workspace.sync())
        status = sync->status();
    return of(status, workspace.profile());
}
