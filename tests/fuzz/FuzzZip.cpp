#include "FuzzTargets.h"

#include "DocxReader.h"
#include "OdtReader.h"
#include "ZipArchive.h"

#include <QList>
#include <QPair>
#include <zip.h>

namespace {

using Entries = QList<QPair<const char *, QByteArray>>;

// A stored (uncompressed) archive of the entries, made in memory: mutated XML inside a real archive reaches
// the document readers, where mutated archive bytes would mostly stop at the checksum.
QByteArray storedArchive(const Entries &entries)
{
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t *buffer = zip_source_buffer_create(nullptr, 0, 0, &error);
    if (!buffer)
        return {};
    zip_source_keep(buffer);
    QByteArray out;
    if (zip_t *archive = zip_open_from_source(buffer, ZIP_TRUNCATE, &error)) {
        bool ok = true;
        for (const auto &[name, data] : entries) {
            zip_source_t *source = zip_source_buffer(archive, data.constData(), zip_uint64_t(data.size()), 0);
            const zip_int64_t index = source ? zip_file_add(archive, name, source, ZIP_FL_OVERWRITE) : -1;
            if (index < 0) {
                zip_source_free(source);
                ok = false;
                break;
            }
            zip_set_file_compression(archive, zip_uint64_t(index), ZIP_CM_STORE, 0);
        }
        if (ok && zip_close(archive) == 0 && zip_source_open(buffer) == 0) {
            zip_source_seek(buffer, 0, SEEK_END);
            const zip_int64_t size = zip_source_tell(buffer);
            zip_source_seek(buffer, 0, SEEK_SET);
            out.resize(qsizetype(std::max<zip_int64_t>(size, 0)));
            if (zip_source_read(buffer, out.data(), zip_uint64_t(out.size())) != size)
                out.clear();
            zip_source_close(buffer);
        } else if (!ok) {
            zip_discard(archive);
        }
    }
    zip_source_free(buffer);
    return out;
}

QString readDocument(const QByteArray &archiveBytes)
{
    ZipArchive zip;
    if (!zip.openData(archiveBytes))
        return {};
    // The order the importer tries them in.
    ActResult result;
    if (DocxReader::recognises(zip))
        result = DocxReader::read(zip);
    else if (OdtReader::recognises(zip, true))
        result = OdtReader::read(zip);
    else
        return {};
    if (!result.ok() && !result.text.isEmpty())
        return QStringLiteral("a failed read came with text");
    return {};
}

} // namespace

// An input starting "PK" is an archive as it is; any other is the main XML part of a Word document (first
// byte even) or of an OpenDocument text (odd) put into a real archive.
QString FuzzTargets::zip(QByteArrayView input)
{
    if (input.startsWith("PK"))
        return readDocument(input.toByteArray());
    if (input.isEmpty())
        return {};
    const QByteArray xml = input.sliced(1).toByteArray();
    Entries entries;
    if (quint8(input.front()) % 2 == 0)
        entries = {
            {"[Content_Types].xml",
             R"(<?xml version="1.0" encoding="UTF-8"?><Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types"><Override PartName="/word/document.xml" ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml"/></Types>)"},
            {"word/document.xml", xml}};
    else
        entries = {{"mimetype", "application/vnd.oasis.opendocument.text"}, {"content.xml", xml}};
    const QByteArray archive = storedArchive(entries);
    if (archive.isEmpty())
        return QStringLiteral("the archive for the XML could not be made");
    return readDocument(archive);
}
