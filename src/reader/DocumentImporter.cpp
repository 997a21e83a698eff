/*
 * Picks the reader for a document by its contents and returns the text. readContent() tries a
 * folder first, then the container formats known by their first bytes, and only then loads the
 * file to test for RTF, a binary property list and HTML; plain text comes last because it has no
 * signature of its own. The extension never selects a reader, it only rules out the plain-text
 * fallback. import() finally turns a successful but blank result into noText.
 */
#include "DocumentImporter.h"

#include "BinaryPlist.h"
#include "DocReader.h"
#include "DocxReader.h"
#include "FileBytes.h"
#include "GraphemeCount.h"
#include "HtmlText.h"
#include "OdtReader.h"
#include "RtfReader.h"
#include "TextDecoder.h"
#include "WebArchiveReader.h"
#include "ZipArchive.h"

#include <QDir>
#include <QFileInfo>

namespace {

ActResult unreadable()
{
    return ActResult::failure(ActReaderError::unreadable());
}

ActResult readZipDocument(const QString &path)
{
    ZipArchive zip;
    if (!zip.openFile(path))
        return unreadable();
    // Both formats are ZIP archives, so only the entries inside can tell them apart; an archive
    // that is neither is unreadable.
    if (DocxReader::recognises(zip))
        return DocxReader::read(zip);
    if (OdtReader::recognises(zip, true))
        return OdtReader::read(zip);
    return unreadable();
}

ActResult readRtfd(const QString &folder)
{
    const QString main = QDir(folder).filePath(QStringLiteral("TXT.rtf"));
    if (!QFileInfo(main).isFile())
        return unreadable();
    auto bytes = FileBytes::read(main);
    if (auto *error = std::get_if<ActReaderError>(&bytes))
        return ActResult::failure(*error);
    return RtfReader::read(std::get<QByteArray>(bytes));
}

ActResult readContent(const QString &path, const QString &extension)
{
    if (QFileInfo(path).isDir())
        return readRtfd(path);

    // Archives and compound files are read in place, not loaded whole.
    const QByteArray head = FileBytes::head(path, 8);
    // Eight bytes are enough for both tests: the ZIP signature takes four, the compound file's all
    // eight.
    if (DocumentImporter::looksLikeZip(head))
        return readZipDocument(path);
    if (DocReader::looksLikeCompoundFile(head))
        return DocReader::read(path);

    auto read = FileBytes::read(path);
    if (auto *error = std::get_if<ActReaderError>(&read))
        return ActResult::failure(*error);
    const QByteArray &bytes = std::get<QByteArray>(read);
    if (RtfReader::looksLikeRtf(bytes))
        return RtfReader::read(bytes);
    if (BinaryPlist::looksLikeBinaryPlist(bytes))
        return WebArchiveReader::read(bytes);
    if (DocumentImporter::looksLikeHtml(bytes))
        return ActResult::ofText(HtmlText::render(HtmlText::decodeDocument(bytes)));

    static const QStringList documentKinds = {QStringLiteral("docx"), QStringLiteral("doc"),
                                              QStringLiteral("odt"),  QStringLiteral("rtf"),
                                              QStringLiteral("rtfd"), QStringLiteral("webarchive")};
    // The comparison is case-sensitive, so the extension must come in lower case and without its
    // dot.
    if (documentKinds.contains(extension))
        return unreadable(); // a PDF or a picture under a document's name
    // Anything else is read as plain text, but binary data is no text even where it decodes: zero bytes
    // are only text as UTF-16.
    const bool marked = bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF");
    // A byte order mark exempts a file, since UTF-16 puts a zero byte in every Latin letter: "A"
    // is 41 00.
    if (!marked && bytes.contains('\0')) {
        // The limit is 60,000,000 bytes. At two bytes a unit, anything longer holds at least
        // 30,000,000 units, past the cap of 20,000,000, so decoding it would be wasted work.
        if (bytes.size() > 3 * ActResult::maxTextLength)
            return unreadable(); // past the text cap however it decodes
        if (auto text = TextDecoder::unmarkedUtf16(bytes))
            return ActResult::ofText(*text);
        return unreadable();
    }
    if (auto text = TextDecoder::plainText(bytes))
        return ActResult::ofText(*text);
    return unreadable();
}

} // namespace

bool DocumentImporter::looksLikeZip(QByteArrayView head)
{
    // This is the header of a first entry; an archive with no entries begins differently and does
    // not match.
    return head.startsWith("PK\x03\x04");
}

bool DocumentImporter::looksLikeHtml(QByteArrayView head)
{
    // Only the first 1024 bytes are copied and lowercased, so tags match in any case and a large
    // file costs no more than a small one.
    QByteArray start = head.first(std::min<qsizetype>(head.size(), 1024)).toByteArray().toLower();
    // The mark has to go before trimming, which strips only whitespace and would stop at it.
    if (start.startsWith("\xEF\xBB\xBF"))
        start.remove(0, 3);
    start = start.trimmed();
    for (const char *tag : {"<!doctype html", "<html", "<head", "<body"}) {
        if (start.startsWith(tag))
            return true;
    }
    // An XML declaration or a comment can open other formats too, so "<html" must also appear
    // within the same 1024 bytes.
    return (start.startsWith("<?xml") || start.startsWith("<!--")) && start.contains("<html");
}

ActResult DocumentImporter::import(const QString &path, const QString &extension)
{
    ActResult result = readContent(path, extension);
    // Only a success is tested for blankness, so a reader's own error reaches the caller
    // unchanged.
    if (result.ok() && !GraphemeCount::trimmedLongerThan(result.text, 0))
        return ActResult::failure(ActReaderError::noText());
    return result;
}
