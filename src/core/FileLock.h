#pragma once

#include <QString>

#include <functional>

// One writer at a time, across processes, for a file that several processes replace (the task list, the case
// files, the settings): an advisory lock held from the writer's re-read of the file through the rename of its
// new copy. The lock is a hidden file beside the data file (".cases.json.lock"), named after the file's real
// place, symbolic links and ".." resolved: every process reaches the same lock whatever its environment and
// whatever way it takes to the file. It exists only while held; the system drops the hold when its holder
// ends, even by a crash.
//
// The wait for another holder is bounded; when it ends the lock is not had and error() says why. When no lock
// can be had at all (the folder refuses the lock file), error() gives the system's reason: the caller does
// not write unguarded. A thread that holds the lock of a path and asks again gets it at once (nested saves of
// one store).
class FileLock
{
public:
    enum class Wait
    {
        bounded, // up to the wait limit
        none     // one try: a file held elsewhere is busy at once
    };

    explicit FileLock(const QString &path, Wait wait = Wait::bounded);
    ~FileLock();
    FileLock(const FileLock &) = delete;
    FileLock &operator=(const FileLock &) = delete;

    bool isLocked() const { return m_locked; }
    // Another process held the file past the wait.
    bool isBusy() const { return m_busy; }
    // Why the lock could not be had; empty when it was.
    QString error() const { return m_busy ? busyMessage() : m_error; }
    // What a writer says when another holder kept the file past the wait.
    static QString busyMessage();

    // The lock file of `path`.
    static QString lockPath(const QString &path);
    // The file's real place: symbolic links and ".." resolved, also for a file not made yet.
    static QString canonicalPath(const QString &path);

    // How long a store's save may wait for another holder on the thread it runs on: workers always may; the
    // application's main thread does not (its window must answer meanwhile), except inside a WaitHere (the
    // quit, which has nothing else to do).
    static Wait storeWait();
    // Whether the main thread may wait for a lock (default: yes; the application turns it off).
    static void setMainThreadWaits(bool waits);
    class WaitHere
    {
    public:
        WaitHere();
        ~WaitHere();
        WaitHere(const WaitHere &) = delete;
        WaitHere &operator=(const WaitHere &) = delete;

    private:
        bool m_before;
    };

    // How long a writer waits for another holder (milliseconds); negative: the default.
    static void setWaitLimit(int ms);
    // For tests: runs when a writer finds the file held and starts to wait.
    static void setWaitHook(std::function<void()> hook);

private:
    bool take(const QString &file, Wait wait);

    QString m_key;
    QString m_file;
    QString m_error;
    int m_fd = -1;
    bool m_locked = false;
    bool m_nested = false;
    bool m_busy = false;
};
