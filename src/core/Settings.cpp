#include "Settings.h"

#include "FileLock.h"
#include "FileStore.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QStandardPaths>

#include <sys/stat.h>

#ifndef PELLANOR_GROUP_ID
#define PELLANOR_GROUP_ID "pellanor.group"
#endif

namespace {
std::array<qint64, 4> fileStamp(const QString &path)
{
    struct stat st;
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return {-1, -1, -1, -1};
    return {static_cast<qint64>(st.st_ino), static_cast<qint64>(st.st_size),
            static_cast<qint64>(st.st_mtim.tv_sec), static_cast<qint64>(st.st_mtim.tv_nsec)};
}
} // namespace

Settings::Settings(QString filePath) : m_path(std::move(filePath)) {}

Settings &Settings::group()
{
    static Settings s(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
                      QStringLiteral("/" PELLANOR_GROUP_ID "/group.json"));
    return s;
}

Settings &Settings::app()
{
    static Settings s(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
                      QStringLiteral("/Velmora/settings.json"));
    return s;
}

void Settings::refreshLocked() const
{
    const auto stamp = fileStamp(m_path);
    if (m_loaded && stamp == m_stamp)
        return;
    m_loaded = true;
    m_stamp = stamp;
    m_generation.fetch_add(1, std::memory_order_acq_rel);
    m_values = {};
    // A damaged file (or one that is no regular file) reads as empty settings; it is replaced by the next
    // write.
    const FileStore::ReadResult read = FileStore::read(m_path);
    if (read.state != FileStore::ReadState::ok)
        return;
    const QJsonDocument doc = QJsonDocument::fromJson(read.data);
    if (doc.isObject())
        m_values = doc.object();
}

bool Settings::saveLocked()
{
    QDir().mkpath(QFileInfo(m_path).absolutePath());
    m_saveError.clear();
    m_saveBusy = false;
    if (!FileStore::writeAtomically(m_path, QJsonDocument(m_values).toJson(QJsonDocument::Indented),
                                    &m_saveError))
        return false;
    m_stamp = fileStamp(m_path);
    return true;
}

QString Settings::saveError() const
{
    QMutexLocker lock(&m_mutex);
    if (!m_saveBusy)
        return m_saveError;
    lock.unlock();
    return FileLock::busyMessage();
}

QJsonValue Settings::value(const QString &key) const
{
    QMutexLocker lock(&m_mutex);
    refreshLocked();
    return m_values.value(key);
}

bool Settings::contains(const QString &key) const
{
    QMutexLocker lock(&m_mutex);
    refreshLocked();
    return m_values.contains(key);
}

QString Settings::string(const QString &key, const QString &fallback) const
{
    const QJsonValue v = value(key);
    return v.isString() ? v.toString() : fallback;
}

std::optional<double> Settings::number(const QString &key) const
{
    const QJsonValue v = value(key);
    return v.isDouble() ? std::optional<double>(v.toDouble()) : std::nullopt;
}

bool Settings::flag(const QString &key, bool fallback) const
{
    const QJsonValue v = value(key);
    return v.isBool() ? v.toBool() : fallback;
}

QStringList Settings::stringList(const QString &key) const
{
    QStringList out;
    const QJsonValue v = value(key);
    if (!v.isArray())
        return out;
    for (const QJsonValue &e : v.toArray())
        if (e.isString())
            out.append(e.toString());
    return out;
}

QJsonObject Settings::object(const QString &key) const
{
    return value(key).toObject();
}

QStringList Settings::keys() const
{
    QMutexLocker lock(&m_mutex);
    refreshLocked();
    return m_values.keys();
}

bool Settings::setValue(const QString &key, const QJsonValue &v)
{
    QMutexLocker lock(&m_mutex);
    const FileLock fileLock(m_path); // another process's write lands before our re-read or after our rename
    refreshLocked();                 // keep what another process wrote meanwhile
    m_values.insert(key, v);
    m_generation.fetch_add(1, std::memory_order_acq_rel);
    if (!fileLock.isLocked()) {
        // Busy is told in its words outside the lock: the language is a setting too.
        m_saveBusy = fileLock.isBusy();
        if (!m_saveBusy)
            m_saveError = fileLock.error();
        return false;
    }
    return saveLocked();
}

bool Settings::remove(const QString &key)
{
    QMutexLocker lock(&m_mutex);
    const FileLock fileLock(m_path);
    refreshLocked();
    if (!m_values.contains(key))
        return true;
    m_values.remove(key);
    m_generation.fetch_add(1, std::memory_order_acq_rel);
    if (!fileLock.isLocked()) {
        // Busy is told in its words outside the lock: the language is a setting too.
        m_saveBusy = fileLock.isBusy();
        if (!m_saveBusy)
            m_saveError = fileLock.error();
        return false;
    }
    return saveLocked();
}

bool Settings::edit(const std::function<void(QJsonObject &)> &change)
{
    QMutexLocker lock(&m_mutex);
    const FileLock fileLock(m_path);
    refreshLocked();
    QJsonObject values = m_values;
    change(values);
    if (values == m_values)
        return true;
    m_values = std::move(values);
    m_generation.fetch_add(1, std::memory_order_acq_rel);
    if (!fileLock.isLocked()) {
        // Busy is told in its words outside the lock: the language is a setting too.
        m_saveBusy = fileLock.isBusy();
        if (!m_saveBusy)
            m_saveError = fileLock.error();
        return false;
    }
    return saveLocked();
}

void Settings::reload()
{
    QMutexLocker lock(&m_mutex);
    m_loaded = false;
    m_generation.fetch_add(1, std::memory_order_acq_rel);
}

int Settings::derived(std::atomic<quint64> &slot, int (*compute)()) const
{
    // The slot holds the generation the value was worked out at, and the value in the low 16 bits.
    if (!isWatched())
        return compute();
    const quint64 generation = m_generation.load(std::memory_order_acquire);
    const quint64 kept = slot.load(std::memory_order_acquire);
    if (kept >> 16 == generation)
        return int(kept & 0xffff);
    // The generation is taken before the value: a change meanwhile leaves the slot outdated, never wrong.
    const int value = compute();
    slot.store(generation << 16 | quint64(value & 0xffff), std::memory_order_release);
    return value;
}
