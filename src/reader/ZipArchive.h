#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

struct zip;

// A read-only ZIP archive (Office and OpenDocument files) that never inflates more than it is allowed to: an
// entry whose declared or actual size passes the limit is refused, so a zip bomb costs nothing.
class ZipArchive
{
public:
    static constexpr qint64 defaultEntryLimit = 64 * 1024 * 1024;

    ZipArchive() = default;
    ~ZipArchive();
    ZipArchive(const ZipArchive &) = delete;
    ZipArchive &operator=(const ZipArchive &) = delete;

    bool openFile(const QString &path);
    bool openData(const QByteArray &data);
    bool isOpen() const { return m_zip != nullptr; }

    bool contains(const QString &name) const;
    // The inflated entry, or nothing when it is missing, encrypted, damaged or larger than `limit`.
    std::optional<QByteArray> read(const QString &name, qint64 limit = defaultEntryLimit) const;

private:
    void close();

    zip *m_zip = nullptr;
    QByteArray m_data; // the archive bytes when opened from memory; libzip reads them in place
};
