#pragma once

#include "CourtCase.h"

#include <QList>
#include <functional>

class CaseStore;

// Hooks to the local database's store, installed by the workspace manager while it lives, so backups are made
// from and restored into the list the windows show rather than the file under them. Unset, the callers use
// the file. Main thread only.
class LocalCases
{
public:
    using Provider = std::function<QList<CourtCase>()>;
    // Puts the list in place and saves it: false, with the system's reason, when it could not be written.
    using Replacer = std::function<bool(const QList<CourtCase> &, QString *reason)>;
    using StoreHook = std::function<CaseStore *()>;

    static void setProvider(Provider provider);
    static void setReplacer(Replacer replacer);
    static const Provider &provider();
    static const Replacer &replacer();
    // The local database's store itself, opened on demand; for those who must not wait for its decode.
    static void setStore(StoreHook hook);
    static const StoreHook &store();
};
