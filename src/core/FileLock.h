#pragma once

#include <QString>

#include <functional>

// One writer at a time, across processes, for a file that several processes replace (the task list, the case
// files, the settings): an advisory lock held from the writer's re-read of the file through the rename of its
// new copy. The lock lives in a file of the user's runtime folder named after the file's path, so the data
// folders hold nothing new; the system drops it when its holder ends, even by a crash.
//
// The wait for another holder is bounded; when it ends the lock is not had and error() says why. A thread
// that holds the lock of a path and asks again gets it at once (nested saves of one store).
class FileLock
{
public:
    explicit FileLock(const QString &path);
    ~FileLock();
    FileLock(const FileLock &) = delete;
    FileLock &operator=(const FileLock &) = delete;

    bool isLocked() const { return m_locked; }
    // Why the lock could not be had; empty when it was.
    QString error() const { return m_busy ? busyMessage() : QString(); }
    // What a writer says when another holder kept the file past the wait.
    static QString busyMessage();

    // The lock file of `path`.
    static QString lockPath(const QString &path);
    // How long a writer waits for another holder (milliseconds); negative: the default.
    static void setWaitLimit(int ms);
    // For tests: runs when a writer finds the file held and starts to wait.
    static void setWaitHook(std::function<void()> hook);

private:
    QString m_key;
    int m_fd = -1;
    bool m_locked = false;
    bool m_nested = false;
    bool m_busy = false;
};
