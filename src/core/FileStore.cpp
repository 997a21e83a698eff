#include "FileStore.h"

#include "AppPaths.h"
#include "Clock.h"
#include "L10n.h"
#include "SavePhases.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTemporaryFile>
#include <QThread>

#include <atomic>
#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace FileStore {

QString pathInRoot(const QString &name)
{
    return AppPaths::container() + u'/' + name;
}

ReadResult read(const QString &path)
{
    ReadResult result;
    // Not blocking: a FIFO or a device in the file's place would otherwise hold the reader for ever.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    struct stat st;
    if (fd < 0 || ::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        if (fd >= 0)
            ::close(fd);
        // A dangling link reads as missing; anything else that is there (a folder, a FIFO, a file without
        // permission) is unreadable and must be kept.
        result.state = QFileInfo(path).exists() ? ReadState::unreadable : ReadState::missing;
        return result;
    }
    QFile f;
    if (!f.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        result.state = ReadState::unreadable;
        return result;
    }
    result.data = f.readAll();
    result.state = f.error() == QFileDevice::NoError ? ReadState::ok : ReadState::unreadable;
    if (result.state != ReadState::ok)
        result.data.clear();
    return result;
}

namespace {

// Bytes each atomic write may take before it fails as on a full disk; negative: no limit (tests set it).
std::atomic<qint64> g_writeLimit{-1};

// Passes every write on to an unbuffered file and repeats short writes: a disk that fills up midway first
// takes part of a write and refuses only the next one, and only that refusal carries the system's reason
// ("No space left on device", "File too large") instead of an unknown error.
class FullWrites : public QIODevice
{
public:
    explicit FullWrites(QFileDevice &file) : m_file(file), m_room(g_writeLimit.load())
    {
        open(QIODevice::WriteOnly);
    }
    // A producer may go back over what it wrote (and then ends before the file does).
    bool seek(qint64 pos) override
    {
        if (!m_file.seek(pos) || !QIODevice::seek(pos))
            return false;
        m_written = pos;
        m_startedTo = std::min(m_startedTo, pos);
        return true;
    }

protected:
    qint64 readData(char *, qint64) override { return -1; }
    qint64 writeData(const char *data, qint64 len) override
    {
        const bool cut = m_room >= 0 && len > m_room;
        const qint64 wanted = cut ? m_room : len;
        qint64 done = 0;
        {
            const SavePhases::Scope timed(SavePhases::write);
            while (done < wanted) {
                const qint64 n = m_file.write(data + done, wanted - done);
                if (n <= 0)
                    return -1;
                done += n;
            }
        }
        if (m_room >= 0)
            m_room -= done;
        m_written += done;
        if (m_written - m_startedTo >= writebackChunk) {
            // The disk starts on what was written while the rest is produced, so the sync at the end waits
            // for little more than the last piece. Only a start: a refusal shows at that sync.
            const SavePhases::Scope writeback(SavePhases::writeback);
            ::sync_file_range(m_file.handle(), m_startedTo, m_written - m_startedTo, SYNC_FILE_RANGE_WRITE);
            m_startedTo = m_written;
        }
        if (cut) {
            setErrorString(qt_error_string(ENOSPC));
            return -1;
        }
        return done;
    }

private:
    static constexpr qint64 writebackChunk = 8 << 20;
    QFileDevice &m_file;
    qint64 m_room;
    qint64 m_written = 0;
    qint64 m_startedTo = 0;
};

} // namespace

std::optional<Stamp> stamp(const QString &path)
{
    struct stat st;
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return std::nullopt;
    return Stamp{qint64(st.st_ino), qint64(st.st_size), qint64(st.st_mtim.tv_sec),
                 qint64(st.st_mtim.tv_nsec)};
}

void failWritesAfter(std::optional<qint64> bytes)
{
    g_writeLimit = bytes ? qMax<qint64>(*bytes, 0) : -1;
}

bool writeAtomically(const QString &path, const QByteArray &data, QString *error)
{
    return writeAtomically(
        path, [&data](QIODevice &out) { return out.write(data) == data.size(); }, error);
}

bool writeAtomically(const QString &path, const std::function<bool(QIODevice &)> &produce, QString *error)
{
    return writeAtomically(path, produce, error, {});
}

bool writeAtomically(const QString &path, const std::function<bool(QIODevice &)> &produce, QString *error,
                     const WriteSteps &steps)
{
    SavePhases::Write timed;
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        if (error)
            *error = f.errorString();
        return false;
    }
    FullWrites out(f);
    // The file ends where the producer stopped: one that went back may have written further before.
    if (!produce(out) || (f.size() > f.pos() && !f.resize(f.pos()))) {
        if (error)
            *error = f.error() != QFileDevice::NoError ? f.errorString() : out.errorString();
        f.cancelWriting();
        return false;
    }
    timed.addBytes(f.size());
    if (steps.written)
        steps.written(f);
    {
        // The data first, on its own: the commit's sync then has only the file's size and blocks to write.
        const SavePhases::Scope syncing(SavePhases::writeback);
        ::sync_file_range(f.handle(), 0, 0,
                          SYNC_FILE_RANGE_WAIT_BEFORE | SYNC_FILE_RANGE_WRITE | SYNC_FILE_RANGE_WAIT_AFTER);
    }
    if (steps.beforeCommit && !steps.beforeCommit(error)) {
        f.cancelWriting();
        return false;
    }
    const SavePhases::Scope committing(SavePhases::commit);
    if (!f.commit()) {
        if (error)
            *error = f.errorString();
        return false;
    }
    // The rename is an entry of the folder: until the folder is synced too, a power cut can bring back the
    // file as it was before.
    const QString written = QFileInfo(path).canonicalFilePath(); // a link's target is what was replaced
    const int dir = ::open(QFile::encodeName(QFileInfo(written.isEmpty() ? path : written).absolutePath()),
                           O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        const bool synced = ::fsync(dir) == 0 || errno == EINVAL || errno == EROFS; // some file systems can't
        const int reason = errno;
        ::close(dir);
        if (!synced) {
            if (error)
                *error = qt_error_string(reason);
            return false;
        }
    }
    return true;
}

bool createAtomically(const QString &path, const QByteArray &data)
{
    QTemporaryFile f(path + QStringLiteral(".new-XXXXXX"));
    if (!f.open() || f.write(data) != data.size() || !f.flush())
        return false;
    // Renaming never replaces a file that appeared meanwhile.
    if (!f.rename(path))
        return false;
    f.setAutoRemove(false);
    return true;
}

std::optional<QString> keepUnsaved(const QString &path, const QByteArray &data, QString *error)
{
    const QFileInfo info(path);
    const QString base = info.absoluteFilePath() + QStringLiteral(".unsaved-") +
                         Clock::localNow().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString name = base;
    for (int n = 2; QFileInfo::exists(name) || QFileInfo(name).isSymLink(); ++n)
        name = base + u'-' + QString::number(n);
    // A name of its own: no other writer of the store file is waited for.
    QSaveFile f(name);
    if (f.open(QIODevice::WriteOnly) && f.write(data) == data.size() && f.commit())
        return name;
    if (error)
        *error = f.errorString();
    return std::nullopt;
}

QStringList unsavedCopies(const QString &folder)
{
    QStringList out;
    const QFileInfoList found = QDir(folder).entryInfoList({QStringLiteral("*.json.unsaved-*")},
                                                           QDir::Files | QDir::Hidden, QDir::Name);
    for (const QFileInfo &f : found)
        out.append(f.absoluteFilePath());
    return out;
}

bool isUnsavedCopy(const QString &path)
{
    return QDir::match(QStringLiteral("*.json.unsaved-*"), QFileInfo(path).fileName());
}

std::optional<QString> setAside(const QString &path)
{
    const QFileInfo info(path);
    if (!info.exists() && !info.isSymLink())
        return QString();
    const QString base = info.fileName() + QStringLiteral(".unreadable-") +
                         Clock::localNow().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QDir dir = info.absoluteDir();
    QString name = base;
    for (int n = 2; dir.exists(name) || QFileInfo(dir.filePath(name)).isSymLink(); ++n)
        name = base + u'-' + QString::number(n);
    // A rename keeps the bytes exactly, works for files we may not read, and costs nothing.
    if (!dir.rename(info.fileName(), name))
        return std::nullopt;
    return name;
}

bool clearForWrite(const QString &path, bool &keepAside, const std::function<void(const QString &)> &tell,
                   QString *error)
{
    if (!keepAside)
        return true;
    const std::optional<QString> aside = setAside(path);
    if (!aside) {
        if (error)
            *error = qt_error_string(errno); // the failed rename's
        return false;
    }
    keepAside = false;
    if (!aside->isEmpty() && tell)
        tell(keptAsideMessage(*aside));
    return true;
}

QString keptAsideMessage(const QString &asideName)
{
    return L(QStringLiteral("store.keptAside")) + u'\n' + asideName;
}

namespace {
std::atomic<bool> g_owner{false};
} // namespace

void setOwner(bool owner)
{
    g_owner = owner;
}

bool isOwner()
{
    return g_owner;
}

bool onMainThread()
{
    const QCoreApplication *app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

} // namespace FileStore
