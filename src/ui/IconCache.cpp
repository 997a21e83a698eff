/*
 * Reads tinted pictures from one stamped file on first use, serves them by key from m_images and
 * writes the whole map back on request. find() and insert() both go through loadOnce(), so new
 * pictures join those on disk instead of replacing them. save() and saveInBackground() first wait
 * for a write still running, then write only when m_added is set. encode() and decode() mirror
 * each other field by field, so a change to one needs the same change in the other and a new
 * formatVersion.
 */
#include "IconCache.h"

#include "FileStore.h"
#include "Icons.h"

#include <QDataStream>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <cstring>

using namespace Qt::Literals::StringLiterals;

namespace {

constexpr quint32 magic = 0x504c4943; // "PLIC"
constexpr quint32 formatVersion = 1;
// A damaged file never makes us allocate much: no icon is that big, no cache holds that many.
constexpr qint32 largestSide = 1024;
constexpr quint32 mostImages = 20000;

QByteArray encode(const QByteArray &stamp, const QHash<QString, QImage> &images)
{
    QByteArray out;
    QDataStream s(&out, QIODevice::WriteOnly);
    s.setVersion(QDataStream::Qt_6_4);
    s << magic << formatVersion << stamp << quint32(images.size());
    for (auto it = images.cbegin(); it != images.cend(); ++it) {
        // One fixed format with four bytes per pixel, which the length check in decode() counts
        // on.
        const QImage image = it->convertToFormat(QImage::Format_ARGB32_Premultiplied);
        QByteArray pixels;
        pixels.reserve(qsizetype(image.width()) * image.height() * 4);
        // Row by row, so that padding at the end of a scan line stays out of the file.
        for (int y = 0; y < image.height(); ++y)
            pixels.append(reinterpret_cast<const char *>(image.constScanLine(y)), image.width() * 4);
        s << it.key() << qint32(image.width()) << qint32(image.height()) << image.devicePixelRatio()
          << pixels;
    }
    return out;
}

bool write(const QString &file, const QByteArray &stamp, const QHash<QString, QImage> &images)
{
    QDir().mkpath(QFileInfo(file).absolutePath());
    return FileStore::writeAtomically(file, encode(stamp, images));
}

// The pictures of `data`, or nothing at all when it is not a whole cache file of `stamp`.
QHash<QString, QImage> decode(const QByteArray &data, const QByteArray &stamp)
{
    QDataStream s(data);
    s.setVersion(QDataStream::Qt_6_4);
    quint32 fileMagic = 0, version = 0, count = 0;
    QByteArray fileStamp;
    s >> fileMagic >> version >> fileStamp >> count;
    if (s.status() != QDataStream::Ok || fileMagic != magic || version != formatVersion ||
        fileStamp != stamp || count > mostImages)
        return {};
    QHash<QString, QImage> images;
    for (quint32 i = 0; i < count; ++i) {
        QString key;
        qint32 width = 0, height = 0;
        double ratio = 0;
        QByteArray pixels;
        // The sizes are checked before the pixels are read. The ratio test is written as a
        // negation so that NaN is refused too.
        s >> key >> width >> height >> ratio;
        if (s.status() != QDataStream::Ok || width < 1 || height < 1 || width > largestSide ||
            height > largestSide || !(ratio > 0 && ratio <= 8))
            return {};
        s >> pixels;
        // A picture of 22 by 22 must bring exactly 1936 bytes; the copy below reads that many
        // without looking again.
        if (s.status() != QDataStream::Ok || pixels.size() != qsizetype(width) * height * 4)
            return {};
        QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
        if (image.isNull())
            return {};
        for (int y = 0; y < height; ++y)
            std::memcpy(image.scanLine(y), pixels.constData() + qsizetype(y) * width * 4, size_t(width) * 4);
        image.setDevicePixelRatio(ratio);
        images.insert(key, image);
    }
    // Bytes left over after the last picture also mean that this is not a whole cache file.
    return s.atEnd() ? images : QHash<QString, QImage>{};
}

} // namespace

IconCache::IconCache(QString file, QByteArray stamp) : m_file(std::move(file)), m_stamp(std::move(stamp)) {}

IconCache &IconCache::shared()
{
    // The stamp is taken once, on the first call, and then serves both reading and writing for the
    // whole run.
    static IconCache cache(QStandardPaths::writableLocation(QStandardPaths::CacheLocation) +
                               u"/tinted-icons.cache"_s,
                           Icons::stamp());
    return cache;
}

void IconCache::loadOnce()
{
    if (m_loaded)
        return;
    // Set before the read, so that a missing or refused file is not tried again on every lookup.
    m_loaded = true;
    const FileStore::ReadResult read = FileStore::read(m_file);
    if (read.state == FileStore::ReadState::ok)
        m_images = decode(read.data, m_stamp);
}

std::optional<QImage> IconCache::find(const QString &key)
{
    loadOnce();
    const auto it = m_images.constFind(key);
    if (it == m_images.constEnd())
        return std::nullopt;
    return *it;
}

void IconCache::insert(const QString &key, const QImage &image)
{
    loadOnce();
    // decode() drops the whole file over one picture that is empty or larger than this, so none is
    // let in.
    if (image.isNull() || image.width() > largestSide || image.height() > largestSide)
        return;
    m_images.insert(key, image);
    m_added = true;
}

bool IconCache::save()
{
    // Two writes must not run on the same file at once.
    waitForSave();
    if (!m_added)
        return true;
    m_added = false;
    return write(m_file, m_stamp, m_images);
}

void IconCache::saveInBackground()
{
    waitForSave();
    if (!m_added)
        return;
    m_added = false;
    // The worker gets its own copy of the list; the pictures themselves are shared, and only read.
    m_writing = std::async(std::launch::async, [file = m_file, stamp = m_stamp, images = m_images] {
        return write(file, stamp, images);
    });
}

bool IconCache::waitForSave()
{
    // get() leaves the future without a result, so a second call returns true at once.
    return m_writing.valid() ? m_writing.get() : true;
}
