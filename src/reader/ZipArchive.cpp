/*
 * Opens a ZIP through libzip, from a path or from bytes in memory, and then finds and inflates
 * entries by name. Both ways of opening first drop what was open before, so an object holds one
 * archive at a time and a failed open leaves it closed.
 */
#include "ZipArchive.h"

#include <QFile>
#include <zip.h>

ZipArchive::~ZipArchive()
{
    close();
}

void ZipArchive::close()
{
    // The handle goes before the bytes, because an archive opened from memory still points into
    // m_data.
    if (m_zip)
        zip_discard(m_zip);
    m_zip = nullptr;
    m_data.clear();
}

bool ZipArchive::openFile(const QString &path)
{
    close();
    int error = 0;
    m_zip = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &error);
    return m_zip != nullptr;
}

bool ZipArchive::openData(const QByteArray &data)
{
    close();
    // The source made below neither copies nor owns these bytes (the 0 tells libzip not to free
    // them), so the member must hold them as long as the handle lives.
    m_data = data;
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t *source =
        zip_source_buffer_create(m_data.constData(), zip_uint64_t(m_data.size()), 0, &error);
    if (source) {
        // A successful open takes over the source; after a failed one it still belongs to the
        // caller and has to be freed.
        m_zip = zip_open_from_source(source, ZIP_RDONLY, &error);
        if (!m_zip)
            zip_source_free(source);
    }
    zip_error_fini(&error);
    if (!m_zip)
        m_data.clear();
    return m_zip != nullptr;
}

bool ZipArchive::contains(const QString &name) const
{
    return m_zip && zip_name_locate(m_zip, name.toUtf8().constData(), 0) >= 0;
}

std::optional<QByteArray> ZipArchive::read(const QString &name, qint64 limit) const
{
    if (!m_zip)
        return std::nullopt;
    const zip_int64_t index = zip_name_locate(m_zip, name.toUtf8().constData(), 0);
    if (index < 0)
        return std::nullopt;
    zip_stat_t stat;
    zip_stat_init(&stat);
    if (zip_stat_index(m_zip, zip_uint64_t(index), 0, &stat) != 0 || !(stat.valid & ZIP_STAT_SIZE) ||
        stat.size > zip_uint64_t(limit))
        return std::nullopt;
    zip_file_t *file = zip_fopen_index(m_zip, zip_uint64_t(index), 0);
    if (!file)
        return std::nullopt;
    // The declared size may lie: read no more than the limit allows, whatever the header said.
    QByteArray out;
    out.reserve(qsizetype(stat.size));
    char buffer[64 * 1024];
    bool ok = true;
    for (;;) {
        const zip_int64_t n = zip_fread(file, buffer, sizeof buffer);
        if (n < 0) {
            ok = false;
            break;
        }
        if (n == 0)
            break;
        // Checked before appending, so the result never passes the limit: with a limit of 100000,
        // a second full chunk of 65536 would make 131072 and is refused.
        if (out.size() + n > limit) {
            ok = false;
            break;
        }
        out.append(buffer, qsizetype(n));
    }
    zip_fclose(file);
    if (!ok)
        return std::nullopt;
    return out;
}
