#include "FileLock.h"

#include "FileStore.h"
#include "L10n.h"
#include "WaitLimit.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>

#include <atomic>
#include <cerrno>
#include <optional>
#include <utility>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Long enough for any other writer's save on a busy machine, short enough that a stuck holder is told.
constexpr int defaultWaitMs = 10'000;
std::atomic<int> g_waitMs{defaultWaitMs};
std::atomic<bool> g_mainThreadWaits{true};
std::function<void()> g_waitHook;

// The paths this thread holds, with their depth: a second descriptor of the same thread would wait for
// itself.
QHash<QString, int> &heldHere()
{
    thread_local QHash<QString, int> held;
    return held;
}

int openLockFile(const QByteArray &file)
{
    return ::open(file.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
}

// Whether `fd` is still the file at `file`: a holder removes the file as it lets go, so a waiter that got the
// lock of a removed file has nothing.
bool stillInPlace(int fd, const QByteArray &file)
{
    struct stat held
    {
    }, current{};
    return ::fstat(fd, &held) == 0 && ::stat(file.constData(), &current) == 0 &&
           held.st_dev == current.st_dev && held.st_ino == current.st_ino;
}

} // namespace

QString FileLock::canonicalPath(const QString &path)
{
    const QFileInfo info(path);
    if (info.exists())
        return info.canonicalFilePath();
    const QString folder = QFileInfo(info.absolutePath()).canonicalFilePath();
    if (folder.isEmpty())
        return QDir::cleanPath(info.absoluteFilePath());
    return folder + u'/' + info.fileName();
}

QString FileLock::lockPath(const QString &path)
{
    const QFileInfo real(canonicalPath(path));
    return real.absolutePath() + QStringLiteral("/.") + real.fileName() + QStringLiteral(".lock");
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

void FileLock::setMainThreadWaits(bool waits)
{
    g_mainThreadWaits = waits;
}

FileLock::Wait FileLock::storeWait()
{
    return g_mainThreadWaits || !FileStore::onMainThread() ? Wait::bounded : Wait::none;
}

FileLock::WaitHere::WaitHere() : m_before(g_mainThreadWaits.exchange(true)) {}

FileLock::WaitHere::~WaitHere()
{
    g_mainThreadWaits = m_before;
}

FileLock::FileLock(const QString &path, Wait wait) : m_key(canonicalPath(path))
{
    QHash<QString, int> &held = heldHere();
    if (held.value(m_key) > 0) {
        ++held[m_key];
        m_nested = m_locked = true;
        return;
    }
    m_file = lockPath(path);
    if (take(m_file, wait))
        held[m_key] = 1;
}

bool FileLock::take(const QString &file, Wait wait)
{
    const QByteArray name = QFile::encodeName(file);
    // Started at the first refusal: a free lock is no wait (tests count the waits under way).
    std::optional<WaitLimit> limit;
    bool announce = true;
    for (;;) {
        m_fd = openLockFile(name);
        if (m_fd < 0 && errno == ENOENT && QDir().mkpath(QFileInfo(file).absolutePath()))
            m_fd = openLockFile(name);
        if (m_fd < 0) {
            // Nobody could be kept out: the caller must not write.
            m_error = qt_error_string(errno);
            return false;
        }
        for (;;) {
            if (::flock(m_fd, LOCK_EX | LOCK_NB) == 0)
                break;
            if (errno == EINTR)
                continue;
            if (errno != EWOULDBLOCK) {
                m_error = qt_error_string(errno);
                ::close(std::exchange(m_fd, -1));
                return false;
            }
            if (!limit)
                limit.emplace(wait == Wait::none ? 0 : g_waitMs.load());
            if (limit->hasPassed()) {
                m_busy = true;
                ::close(std::exchange(m_fd, -1));
                return false;
            }
            if (std::exchange(announce, false) && g_waitHook)
                g_waitHook();
            limit->pause(2);
        }
        if (stillInPlace(m_fd, name)) {
            m_locked = true;
            return true;
        }
        ::close(std::exchange(m_fd, -1)); // the holder took it away as it let go: take the new one
    }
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
    // Removed before it is let go: the folder keeps nothing of it, and a waiter that gets the removed file
    // sees that and takes the new one.
    ::unlink(QFile::encodeName(m_file).constData());
    ::flock(m_fd, LOCK_UN);
    ::close(m_fd);
}
