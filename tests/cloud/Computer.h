#pragma once

// One computer of the sync tests: a profile's case store, task store and sync engine, as its workspace would
// hold them. "Computers" are profiles of one account whose addresses differ only in how they are written
// (TestServer::url(n)), so each has its own case file, task file and queue, as two machines would.

#include "StoredSecrets.h"
#include "TestServer.h"

#include "CaseStore.h"
#include "CloudConfig.h"
#include "CloudSync.h"
#include "PauseTimer.h"
#include "SavedProfile.h"
#include "TaskStore.h"

#include <QCoroTask>
#include <QFile>
#include <QPair>

#include <memory>
#include <sys/stat.h>

class Computer
{
public:
    Computer(const SavedProfile &profile) : profile(profile)
    {
        store = std::make_unique<CaseStore>(profile.file());
        tasks = std::make_unique<TaskStore>(profile.taskFile());
        sync = std::make_unique<CloudSync>(profile, store.get(), tasks.get());
    }
    ~Computer()
    {
        sync.reset(); // before the stores it watches
    }

    // Stores the session token and the server's pin for this profile, as a sign-in does.
    static bool signIn(const SavedProfile &profile, const QString &token, const QString &fingerprint)
    {
        return StoredSecrets::save(CloudConfig{profile.url, profile.email, token, fingerprint});
    }

    // The computer at the server's address `n` (TestServer::url), signed in to `email`'s account, its sync
    // started; none when the sign-in could not be stored.
    static std::unique_ptr<Computer> signedIn(TestServer &server, const QString &email, int n)
    {
        const SavedProfile p{server.url(n), email};
        if (!signIn(p, server.session(email), server.fingerprint()))
            return nullptr;
        auto c = std::make_unique<Computer>(p);
        c->sync->start();
        return c;
    }

    // Nothing left to sync: no pass under way, the last one went well and the queue is empty.
    bool settled() const
    {
        return sync->isIdle() && sync->status().kind() == CloudSync::Status::Kind::ok &&
               sync->queue().isEmpty();
    }

    void syncNow() { QCoro::waitFor(sync->sync()); }

    const CourtCase *find(const QUuid &id) const
    {
        for (const CourtCase &c : store->cases())
            if (c.id == id)
                return &c;
        return nullptr;
    }

    SavedProfile profile;
    std::unique_ptr<CaseStore> store;
    std::unique_ptr<TaskStore> tasks;
    std::unique_ptr<CloudSync> sync;
};

// Nothing the engine started is still under way: no pass, no task sync, no pause (pending pauses end now
// instead of after their time). For QTRY_VERIFY, which asks again until the work their end started is done.
inline bool syncQuiet(const CloudSync &sync)
{
    PauseTimer::fireAll();
    return sync.isIdle() && PauseTimer::pending() == 0;
}

// A file's identity on disk: an atomic rewrite gives it a new inode, even within one clock tick.
inline QPair<qint64, qint64> fileIdentity(const QString &path)
{
    struct stat st
    {
    };
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return {-1, -1};
    return {qint64(st.st_ino), qint64(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec};
}
