#pragma once

#include "FileLock.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

// Holds a store file's lock the way another process would, while alive: a descriptor of its own on the lock
// file.
class HeldLock
{
public:
    explicit HeldLock(const QString &path)
    {
        const QString file = FileLock::lockPath(path);
        QDir().mkpath(QFileInfo(file).absolutePath());
        m_fd = ::open(QFile::encodeName(file).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        m_held = m_fd >= 0 && ::flock(m_fd, LOCK_EX | LOCK_NB) == 0;
    }
    ~HeldLock()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    HeldLock(const HeldLock &) = delete;
    HeldLock &operator=(const HeldLock &) = delete;

    bool isHeld() const { return m_held; }

private:
    int m_fd = -1;
    bool m_held = false;
};
