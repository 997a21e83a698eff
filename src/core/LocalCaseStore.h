#pragma once

class CaseStore;

// The local database's case store as its owner (the workspace manager) lends it to the task store, whose
// backups are made from and restored into the list the windows show rather than the file under them.
// Main thread only.
class LocalCaseStore
{
public:
    // The store, opened if it is not yet.
    virtual CaseStore &localStore() = 0;

protected:
    ~LocalCaseStore() = default;
};
