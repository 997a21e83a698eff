/*
 * Builds the documents that the reader tests feed in, mostly as byte arrays, so that a test can
 * save them under whatever name it wants to try. The three PDF makers share one page loop and the
 * two XML office formats share one ZIP packer, while the Word 97 and TIFF files are laid out field
 * by field with little-endian helpers. Where a step is checked and fails here, qFatal ends the
 * whole test process, so callers get no error to handle. The memory-limited runner is the
 * exception: it forks, and reports a failed child as an empty optional.
 */
#include "ActReaderFixtures.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <QtEndian>
#include <cstdio>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zip.h>

namespace ActReaderFixtures {

QString fixturePath(const QString &name)
{
    // PELLANOR_FIXTURES has to expand to a string literal, because it is joined to the next
    // literal at compile time.
    return QStringLiteral(PELLANOR_FIXTURES "/reader/") + name;
}

QByteArray fixture(const QString &name)
{
    QFile file(fixturePath(name));
    // A missing file ends the run, since an empty array would pass for a legitimate empty
    // document.
    if (!file.open(QIODevice::ReadOnly))
        qFatal("missing fixture %s", qPrintable(name));
    return file.readAll();
}

QString write(const QString &folder, const QString &name, const QByteArray &bytes)
{
    const QString path = QDir(folder).filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
    // The file is flushed and closed when it goes out of scope here, so the caller can open the
    // path at once.
    return path;
}

QImage renderText(const QStringList &lines, int pixelSize, int width)
{
    // With 34 pixel text a line takes 68 pixels, so three lines give an image 68 * 5 = 340 high,
    // with baselines at 68, 136 and 204. The floor of 200 applies only to very small or empty
    // input.
    const int lineHeight = pixelSize * 2;
    QImage image(width, std::max(200, lineHeight * int(lines.size() + 2)), QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    QFont font(QStringLiteral("DejaVu Serif"));
    font.setPixelSize(pixelSize);
    painter.setFont(font);
    painter.setPen(Qt::black);
    int y = lineHeight;
    for (const QString &line : lines) {
        // The point is the left end of the baseline and nothing wraps, so a line wider than the
        // image is cut off at its right edge.
        painter.drawText(pixelSize * 3, y, line);
        y += lineHeight;
    }
    painter.end();
    // 200 dots per inch, converted to the dots per metre that QImage keeps: 200 / 0.0254 gives
    // 7874.
    const int dotsPerMeter = int(200 / 0.0254);
    image.setDotsPerMeterX(dotsPerMeter);
    image.setDotsPerMeterY(dotsPerMeter);
    return image;
}

namespace {

// Typed pages are drawn as text at `pointSize`, the others as the scan at the same index, at `resolution`
// dpi.
QByteArray pdfOfPages(const QStringList &typed, const QList<QImage> &scans, int pointSize, int resolution)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setResolution(resolution);
    QPainter painter(&writer);
    QFont font(QStringLiteral("DejaVu Serif"));
    font.setPointSize(pointSize);
    painter.setFont(font);
    // The longer list sets the page count. With typed {"", "text"} and one scan, page 0 is the
    // scan and page 1 is text; an index that has neither leaves a blank page.
    const qsizetype pages = std::max(typed.size(), scans.size());
    for (qsizetype i = 0; i < pages; ++i) {
        // The painter already opened the first page, so asking for a new one at index 0 would put
        // a blank page in front.
        if (i > 0)
            writer.newPage();
        const QRect area = painter.viewport();
        if (i < typed.size() && !typed[i].isEmpty()) {
            // The margins are in device units: 150 is half an inch at 300 dpi. Text wraps within
            // the page but does not flow on to another one.
            painter.drawText(area.adjusted(150, 150, -150, -150),
                             Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, typed[i]);
        } else if (i < scans.size()) {
            const QImage page = scans[i].scaled(area.size(), Qt::KeepAspectRatio, Qt::SmoothTransformation);
            painter.drawImage(QPoint(0, 0), page);
        }
    }
    // Ending the painter finishes the PDF. Reading the buffer earlier would give a file without
    // its closing structures.
    painter.end();
    return buffer.data();
}

} // namespace

QByteArray pdfWithText(const QStringList &pages, int pointSize)
{
    return pdfOfPages(pages, {}, pointSize, 300);
}

QByteArray pdfOfImages(const QList<QImage> &pages)
{
    // No page is typed here, so the point size has no effect.
    return pdfOfPages({}, pages, 11, 200);
}

QByteArray mixedPdf(const QStringList &typed, const QList<QImage> &scans)
{
    return pdfOfPages(typed, scans, 11, 300);
}

std::optional<QByteArray> inChildWithMemoryLimit(int megabytes, const std::function<QByteArray()> &work)
{
    int fds[2];
    if (pipe(fds) != 0)
        qFatal("pipe failed");
    // Only the calling thread exists in the child, so `work` must not wait for threads that were
    // started before the fork.
    const pid_t child = fork();
    if (child < 0)
        qFatal("fork failed");
    if (child == 0) {
        ::close(fds[0]);
        long pages = 0;
        if (FILE *statm = std::fopen("/proc/self/statm", "r")) {
            if (std::fscanf(statm, "%ld", &pages) != 1)
                pages = 0;
            std::fclose(statm);
        }
        // The limit is the address space in use now plus the allowance. With 50000 pages of 4096
        // bytes and 300 megabytes, that is 204800000 + 314572800 = 519372800 bytes.
        const rlim_t limit = rlim_t(pages) * rlim_t(sysconf(_SC_PAGESIZE)) + rlim_t(megabytes) * 1024 * 1024;
        const rlimit rl{limit, limit};
        // A page count of zero means the current size is unknown; a limit built on it would fail
        // the work for the wrong reason. The child leaves through _exit so that it does not run
        // the exit handlers or flush the stdio buffers inherited from the parent.
        if (pages == 0 || setrlimit(RLIMIT_AS, &rl) != 0)
            _exit(3);
        const QByteArray answer = work();
        qsizetype written = 0;
        // A pipe may take only part of a large answer at a time, so writing goes on from where the
        // last call stopped.
        while (written < answer.size()) {
            const ssize_t n = ::write(fds[1], answer.constData() + written, size_t(answer.size() - written));
            if (n <= 0)
                _exit(4);
            written += n;
        }
        _exit(0);
    }
    ::close(fds[1]);
    // The parent has just closed its own write end. Without that, read would never report the end
    // of the data, even after the child is gone.
    QByteArray answer;
    char chunk[65536];
    for (;;) {
        const ssize_t n = ::read(fds[0], chunk, sizeof chunk);
        if (n <= 0)
            break;
        answer.append(chunk, n);
    }
    ::close(fds[0]);
    int status = 0;
    // Waiting comes after draining the pipe: a child with more to say than the pipe holds would
    // block in write while the parent blocked here.
    waitpid(child, &status, 0);
    // Death by a signal, such as the abort after an uncaught bad_alloc, and the exit codes 3 and 4
    // all end here, and a partial answer is dropped.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return std::nullopt;
    return answer;
}

QByteArray zipArchive(const Entries &entries, bool storeFirst)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("archive.zip"));
    int error = 0;
    zip_t *archive = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!archive)
        qFatal("zip_open failed");
    QList<QByteArray> keep = {}; // libzip reads the buffers when it closes the archive
    for (qsizetype i = 0; i < entries.size(); ++i) {
        // Growing the list may move the QByteArray objects but not their heap data, so pointers
        // given to libzip for earlier entries stay valid. The final 0 below tells libzip not to
        // free them.
        keep.append(entries[i].second);
        zip_source_t *source =
            zip_source_buffer(archive, keep.last().constData(), zip_uint64_t(keep.last().size()), 0);
        const zip_int64_t index = zip_file_add(archive, entries[i].first.toUtf8().constData(), source,
                                               ZIP_FL_OVERWRITE | ZIP_FL_ENC_UTF_8);
        if (index < 0)
            qFatal("zip_file_add failed");
        zip_set_file_compression(archive, zip_uint64_t(index),
                                 storeFirst && i == 0 ? ZIP_CM_STORE : ZIP_CM_DEFLATE, 9);
    }
    // Compression and writing happen in this call, so the file can be read back only after it.
    if (zip_close(archive) != 0)
        qFatal("zip_close failed");
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    return file.readAll();
}

QByteArray withDeclaredSizes(QByteArray zip, quint32 size)
{
    // Local headers keep the uncompressed size at offset 22, central directory entries at offset 24.
    for (qsizetype at = 0; (at = zip.indexOf("PK\x03\x04", at)) >= 0; at += 4)
        qToLittleEndian<quint32>(size, zip.data() + at + 22);
    // The second copy of each size is changed too, so both records tell the same lie.
    for (qsizetype at = 0; (at = zip.indexOf("PK\x01\x02", at)) >= 0; at += 4)
        qToLittleEndian<quint32>(size, zip.data() + at + 24);
    return zip;
}

QByteArray docx(const QString &bodyXml)
{
    const QByteArray contentTypes =
        R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types"><Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/><Default Extension="xml" ContentType="application/xml"/><Override PartName="/word/document.xml" ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml"/></Types>)";
    const QByteArray rels =
        R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="word/document.xml"/></Relationships>)";
    // The body goes in unescaped, so it must be well-formed markup using only the w, mc and wps
    // prefixes bound here.
    const QByteArray document = QByteArray(R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<w:document xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main" xmlns:mc="http://schemas.openxmlformats.org/markup-compatibility/2006" xmlns:wps="http://schemas.microsoft.com/office/word/2010/wordprocessingShape"><w:body>)") +
                                bodyXml.toUtf8() + "</w:body></w:document>";
    return zipArchive({{QStringLiteral("[Content_Types].xml"), contentTypes},
                       {QStringLiteral("_rels/.rels"), rels},
                       {QStringLiteral("word/document.xml"), document}});
}

QByteArray odt(const QString &bodyXml)
{
    const QByteArray content = QByteArray(R"(<?xml version="1.0" encoding="UTF-8"?>
<office:document-content xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0" xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0" xmlns:dc="http://purl.org/dc/elements/1.1/" office:version="1.3"><office:body><office:text>)") +
                               bodyXml.toUtf8() + "</office:text></office:body></office:document-content>";
    const QByteArray manifest =
        R"(<?xml version="1.0" encoding="UTF-8"?>
<manifest:manifest xmlns:manifest="urn:oasis:names:tc:opendocument:xmlns:manifest:1.0" manifest:version="1.3"><manifest:file-entry manifest:full-path="/" manifest:media-type="application/vnd.oasis.opendocument.text"/><manifest:file-entry manifest:full-path="content.xml" manifest:media-type="text/xml"/></manifest:manifest>)";
    return zipArchive({{QStringLiteral("mimetype"), "application/vnd.oasis.opendocument.text"},
                       {QStringLiteral("content.xml"), content},
                       {QStringLiteral("META-INF/manifest.xml"), manifest}},
                      true);
}

namespace {

// Writes in place and never grows the array, so the two bytes from `at` must already exist. The
// same holds for the four bytes of put32.
void put16(QByteArray &b, qsizetype at, quint16 v)
{
    qToLittleEndian<quint16>(v, b.data() + at);
}

void put32(QByteArray &b, qsizetype at, quint32 v)
{
    qToLittleEndian<quint32>(v, b.data() + at);
}

QByteArray directoryEntry(const QString &name, quint8 type, quint32 child, quint32 start, quint32 size)
{
    constexpr quint32 noStream = 0xFFFFFFFF;
    QByteArray e(128, '\0');
    if (!name.isEmpty()) {
        for (qsizetype i = 0; i < name.size(); ++i)
            put16(e, 2 * i, name[i].unicode());
        // The length is in bytes and counts the terminating zero: "Root Entry" has 10 characters,
        // so 22.
        put16(e, 64, quint16(2 * (name.size() + 1)));
    }
    e[66] = char(type);
    e[67] = char(type == 0 ? 0 : 1);
    // Both sibling links stay empty, as the tree is just a root with one child.
    put32(e, 68, noStream);
    put32(e, 72, noStream);
    put32(e, 76, child);
    put32(e, 116, start);
    put32(e, 120, size);
    return e;
}

} // namespace

// The file is a 512-byte header followed by 512-byte sectors: the FAT in sector 0, the directory
// in sector 1, the stream from sector 2 on. The numbers written into the header, FAT and directory
// depend on that order.
QByteArray word97(const QString &text)
{
    constexpr quint32 endOfChain = 0xFFFFFFFE, freeSector = 0xFFFFFFFF, fatSector = 0xFFFFFFFD;
    constexpr quint32 noStream = 0xFFFFFFFF;
    // The WordDocument stream: a file information block, then the text as UTF-16 from offset 1024.
    QByteArray body(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
    QByteArray stream(1024, '\0');
    put16(stream, 0, 0xA5EC);  // Word
    put16(stream, 2, 193);     // Word 97 file format
    put16(stream, 10, 0x1000); // text is stored as 16-bit characters
    put32(stream, 24, 1024);
    put32(stream, 28, quint32(1024 + body.size()));
    stream += body;
    if (stream.size() < 4096) // below this size a stream would go to the mini stream
        stream.append(4096 - stream.size(), '\0');
    // Taken before the padding to whole sectors, so the directory records the stream's own length.
    // Ten characters give 1044 bytes, raised to 4096, or 8 sectors; 2000 characters give 5024
    // bytes, recorded as such and padded to 10 sectors.
    const quint32 streamSize = quint32(stream.size());
    const int sectors = int((stream.size() + 511) / 512);
    stream.append(sectors * 512 - stream.size(), '\0');

    QByteArray header(512, '\0');
    header.replace(0, 8, QByteArray::fromHex("D0CF11E0A1B11AE1"));
    put16(header, 24, 0x3E);
    put16(header, 26, 3);
    put16(header, 28, 0xFFFE);
    put16(header, 30, 9);
    put16(header, 32, 6);
    put32(header, 44, 1);          // FAT sectors
    put32(header, 48, 1);          // first directory sector
    put32(header, 56, 4096);       // mini stream cut-off
    put32(header, 60, endOfChain); // no mini FAT
    put32(header, 68, endOfChain); // no DIFAT sectors
    put32(header, 76, 0);          // the FAT is sector 0
    for (int i = 1; i < 109; ++i)
        put32(header, 76 + 4 * i, freeSector);

    // One FAT sector has 128 entries, two of them already spent, so the stream may take at most
    // 126 sectors, which is 31744 characters of text.
    QByteArray fat(512, '\0');
    put32(fat, 0, fatSector);
    put32(fat, 4, endOfChain);
    // Each entry names the sector that follows. For 8 sectors, entries 2 to 8 hold 3 to 9, and
    // entry 9 ends the chain.
    for (int i = 0; i < sectors; ++i)
        put32(fat, 4 * (2 + i), i + 1 < sectors ? quint32(3 + i) : endOfChain);
    for (int i = 2 + sectors; i < 128; ++i)
        put32(fat, 4 * i, freeSector);

    // Four entries of 128 bytes fill the directory sector exactly. The root's child is entry 1,
    // whose stream starts at sector 2.
    const QByteArray directory = directoryEntry(QStringLiteral("Root Entry"), 5, 1, endOfChain, 0) +
                                 directoryEntry(QStringLiteral("WordDocument"), 2, noStream, 2, streamSize) +
                                 directoryEntry(QString(), 0, noStream, 0, 0) +
                                 directoryEntry(QString(), 0, noStream, 0, 0);
    return header + fat + directory + stream;
}

QByteArray tiff(const QImage &image)
{
    const QImage grey = image.convertToFormat(QImage::Format_Grayscale8);
    const quint32 w = quint32(grey.width()), h = quint32(grey.height());
    constexpr int entries = 11;
    // Eleven entries make 138 bytes, which puts the resolutions at 146 and the pixels at 162.
    // `entries` must match the number of entry() calls below, or these offsets and the stored
    // count go wrong.
    const quint32 ifdSize = 2 + entries * 12 + 4;
    const quint32 resolutionAt = 8 + ifdSize;
    const quint32 dataAt = resolutionAt + 16;
    QByteArray out(dataAt, '\0');
    out.replace(0, 4, QByteArray("II*\0", 4));
    put32(out, 4, 8);
    put16(out, 8, entries);
    qsizetype at = 10;
    auto entry = [&](quint16 tag, quint16 type, quint32 count, quint32 value) {
        put16(out, at, tag);
        put16(out, at + 2, type);
        put32(out, at + 4, count);
        // A single 16-bit value sits in the first two bytes of the four-byte field; anything else
        // fills the field as a value or an offset.
        if (type == 3 && count == 1)
            put16(out, at + 8, quint16(value));
        else
            put32(out, at + 8, value);
        at += 12;
    };
    // TIFF wants its tags in ascending order, so a new one has to go in its numeric place.
    entry(256, 4, 1, w);
    entry(257, 4, 1, h);
    entry(258, 3, 1, 8);
    entry(259, 3, 1, 1);
    entry(262, 3, 1, 1);
    entry(273, 4, 1, dataAt);
    entry(277, 3, 1, 1);
    entry(278, 4, 1, h);
    entry(279, 4, 1, w * h);
    entry(282, 5, 1, resolutionAt);
    entry(283, 5, 1, resolutionAt + 8);
    put32(out, at, 0);
    put32(out, resolutionAt, 200);
    put32(out, resolutionAt + 4, 1);
    put32(out, resolutionAt + 8, 200);
    put32(out, resolutionAt + 12, 1);
    // QImage pads scan lines to a multiple of four bytes, so rows are copied one by one without
    // the padding: 1001 of 1004 bytes for a width of 1001.
    for (quint32 y = 0; y < h; ++y)
        out.append(reinterpret_cast<const char *>(grey.constScanLine(int(y))), qsizetype(w));
    return out;
}

} // namespace ActReaderFixtures
