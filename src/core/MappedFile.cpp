#include "MappedFile.h"

#include <QFile>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <linux/magic.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

namespace {

size_t roundUp(size_t n)
{
    static const auto page = size_t(sysconf(_SC_PAGESIZE));
    return (n + page - 1) / page * page;
}

// How long the system lets a lease holder keep a writer waiting before it takes the lease away. A mapping is
// used only when that is far longer than any read of a case file takes.
bool leasesHoldLongEnough()
{
    static const bool enough = [] {
        QFile f(QStringLiteral("/proc/sys/fs/lease-break-time"));
        if (!f.open(QIODevice::ReadOnly))
            return false;
        bool ok = false;
        const int seconds = f.readAll().trimmed().toInt(&ok);
        return ok && seconds >= 10;
    }();
    return enough;
}

// A file system whose files change only through this machine's kernel, which is what breaks a lease. On a
// network or user-space one a file can shrink from elsewhere, lease or not.
bool changesOnlyHere(int fd)
{
    struct statfs fs;
    if (fstatfs(fd, &fs) != 0)
        return false;
    constexpr long zfs = 0x2fc12fc1;
    switch (long(fs.f_type)) {
    case EXT4_SUPER_MAGIC: // also ext2 and ext3
    case XFS_SUPER_MAGIC:
    case BTRFS_SUPER_MAGIC:
    case F2FS_SUPER_MAGIC:
    case TMPFS_MAGIC:
    case OVERLAYFS_SUPER_MAGIC:
    case zfs:
        return true;
    default:
        return false;
    }
}

} // namespace

MappedFile::MappedFile(const QString &path, size_t padding, Mode mode)
{
    // Not blocking, and only a regular file: a FIFO or a device in its place would hold the reader for ever.
    m_fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (m_fd < 0)
        return;
    struct stat st;
    if (fstat(m_fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(m_fd);
        m_fd = -1;
        return;
    }
    if (mode == Mode::any && map(m_fd, padding))
        return;
    read(m_fd, padding);
}

MappedFile::~MappedFile()
{
    if (m_region)
        munmap(m_region, m_regionSize);
    if (m_leased)
        fcntl(m_fd, F_SETLEASE, F_UNLCK);
    if (m_fd >= 0)
        ::close(m_fd);
}

bool MappedFile::map(int fd, size_t padding)
{
    if (!leasesHoldLongEnough() || !changesOnlyHere(fd))
        return false;
    // The break of a lease is told by a signal, SIGIO unless chosen, which would end the process. It is
    // sent to no one (the owner is cleared once the lease is held), and in the moment before that it would
    // be one ignored by default.
    if (fcntl(fd, F_SETSIG, SIGURG) != 0 || fcntl(fd, F_SETLEASE, F_RDLCK) != 0)
        return false;
    m_leased = true;
    fcntl(fd, F_SETOWN, 0);

    // The size under the lease: nobody can change it now.
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    const auto size = size_t(st.st_size);
    // The file's pages, then zero pages for the padding; the file's last page is zero past its end. The
    // pages come in where they are first read (by several threads at once for a long case file), not all
    // here.
    const size_t filePart = roundUp(size);
    const size_t total = roundUp(size + padding);
    void *region = mmap(nullptr, total, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (region == MAP_FAILED)
        return false;
    if (filePart > 0 && mmap(region, filePart, PROT_READ, MAP_PRIVATE | MAP_FIXED, fd, 0) == MAP_FAILED) {
        munmap(region, total);
        return false;
    }
    m_region = region;
    m_regionSize = total;
    m_data = static_cast<char *>(region);
    m_size = size;
    m_capacity = total;
    m_mapped = true;
    return true;
}

bool MappedFile::read(int fd, size_t padding)
{
    struct stat st;
    if (fstat(fd, &st) != 0)
        return false;
    const auto size = size_t(st.st_size);
    const size_t total = roundUp(size + padding);
    // The pages are made in one call, not one fault at a time, and go back to the system at once.
    void *region =
        mmap(nullptr, total, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_POPULATE, -1, 0);
    if (region == MAP_FAILED)
        return false;
    auto *bytes = static_cast<char *>(region);
    size_t done = 0;
    while (done < size) {
        const ssize_t n = ::read(fd, bytes + done, size - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        done += size_t(n);
    }
    // Changed while being read (shorter, or longer than it was): taken as unreadable.
    char more = 0;
    ssize_t extra = 0;
    do
        extra = ::read(fd, &more, 1);
    while (extra < 0 && errno == EINTR);
    if (done != size || extra != 0) {
        munmap(region, total);
        return false;
    }
    m_region = region;
    m_regionSize = total;
    m_data = bytes;
    m_size = size;
    m_capacity = total;
    return true;
}
