#include "FileLock.h"

#include "L10n.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QStandardPaths>
#include <QThread>

#include <atomic>
#include <cerrno>
#include <utility>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

// Long enough for any other writer's save on a busy machine, short enough that a stuck holder is told.
constexpr int defaultWaitMs = 10'000;
std::atomic<int> g_waitMs{defaultWaitMs};
std::function<void()> g_waitHook;

// The paths this thread holds, with their depth: a second descriptor of the same thread would wait for
// itself.
QHash<QString, int> &heldHere()
{
    thread_local QHash<QString, int> held;
    return held;
}

} // namespace

QString FileLock::lockPath(const QString &path)
{
    const QByteArray key = QFile::encodeName(QFileInfo(path).absoluteFilePath());
    QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (runtime.isEmpty())
        runtime = QDir::tempPath();
    return runtime + QStringLiteral("/pellanor-locks/") +
           QString::fromLatin1(QCryptographicHash::hash(key, QCryptographicHash::Sha1).toHex()) +
           QStringLiteral(".lock");
}

QString FileLock::busyMessage()
{
    return L(QStringLiteral("store.busy"));
}

void FileLock::setWaitHook(std::function<void()> hook)
{
    g_waitHook = std::move(hook);
}

void FileLock::setWaitLimit(int ms)
{
    g_waitMs = ms < 0 ? defaultWaitMs : ms;
}

FileLock::FileLock(const QString &path) : m_key(QFileInfo(path).absoluteFilePath())
{
    QHash<QString, int> &held = heldHere();
    if (held.value(m_key) > 0) {
        ++held[m_key];
        m_nested = m_locked = true;
        return;
    }
    const QString file = lockPath(path);
    QDir().mkpath(QFileInfo(file).absolutePath());
    m_fd = ::open(QFile::encodeName(file).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (m_fd < 0) {
        // Without a runtime folder the file is written as before, unguarded, rather than not at all.
        m_locked = true;
        held[m_key] = 1;
        return;
    }
    const QDeadlineTimer deadline(g_waitMs.load());
    bool announce = true;
    for (;;) {
        if (::flock(m_fd, LOCK_EX | LOCK_NB) == 0) {
            m_locked = true;
            held[m_key] = 1;
            return;
        }
        if (errno != EWOULDBLOCK && errno != EINTR) {
            // A file system without these locks: written as before.
            m_locked = true;
            held[m_key] = 1;
            ::close(m_fd);
            m_fd = -1;
            return;
        }
        if (deadline.hasExpired())
            break;
        if (std::exchange(announce, false) && g_waitHook)
            g_waitHook();
        QThread::msleep(2);
    }
    m_busy = true;
    ::close(m_fd);
    m_fd = -1;
}

FileLock::~FileLock()
{
    if (!m_locked)
        return;
    QHash<QString, int> &held = heldHere();
    if (--held[m_key] <= 0)
        held.remove(m_key);
    if (m_nested || m_fd < 0)
        return;
    ::flock(m_fd, LOCK_UN);
    ::close(m_fd);
}
