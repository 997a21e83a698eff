#pragma once

#include "SavedProfile.h"

#include <QCoroTask>

// One-time moves of what earlier versions stored into the present model of saved profiles. Each runs its work
// at most once per user: its flag in the application settings is set before the work begins, so an
// interrupted run is not resumed. Both are silent and never fail; with no legacy data they only set the flag.
//
// Settings and files are in place when the call returns. Keychain items move without holding the caller (the
// keyring may wait for its unlock prompt), ahead of every keychain read or write asked for after the call, so
// nothing started afterwards reads an account before its item has moved; the task ends when they have.
namespace Migration {

// The single online account of earlier versions ("cloudURL", "cloudEmail", keychain "cloudSession",
// "cloudFingerprint", "cases_online.json", the queue keys) becomes a saved profile. Flag "profilesV3".
QCoro::Task<> v3();

// Saved profiles on a former server address move, with their credentials, queues, files and the last used
// profile, to the default address. Flag "profilesDomain1".
QCoro::Task<> toDomain();

// In the saved list, every entry equal to `from` becomes `to`; later duplicates are dropped.
void replaceProfile(const SavedProfile &from, const SavedProfile &to);

} // namespace Migration
