/*
 * Extracts the plain text of an OpenDocument text file. recognises() decides whether the archive
 * is one; read() then streams through content.xml once, collecting characters only while inside a
 * paragraph or heading. Each of these ends with a newline, white space is collapsed along the way,
 * and subtrees named by isSkipped() are passed over whole. XML that turns out malformed fails the
 * read, even if some text was already collected.
 */
#include "OdtReader.h"

#include "ZipArchive.h"

#include <QXmlStreamReader>

namespace {

const QString textNs = QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:text:1.0");
const QString officeNs = QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:office:1.0");
const QString svgNs = QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0");

// Elements whose text is not part of the running body, such as footnotes, deleted passages and
// comments. Matching goes by namespace and local name, so the prefix a document picks does not
// matter.
bool isSkipped(QStringView ns, QStringView name)
{
    if (ns == textNs)
        return name == u"note" || name == u"tracked-changes" || name == u"sequence-decls";
    if (ns == officeNs)
        return name == u"annotation" || name == u"binary-data";
    if (ns == svgNs)
        return name == u"desc" || name == u"title";
    return false;
}

// Only the four characters XML itself counts as white space; a no-break space is kept as text.
bool isXmlSpace(QChar c)
{
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r';
}

} // namespace

// The prefix test also accepts longer types such as
// application/vnd.oasis.opendocument.text-template. With loose set, the presence of content.xml is
// enough, whatever the mimetype says.
bool OdtReader::recognises(const ZipArchive &zip, bool loose)
{
    if (const auto mimetype = zip.read(QStringLiteral("mimetype"), 256);
        mimetype && mimetype->trimmed().startsWith("application/vnd.oasis.opendocument.text"))
        return true;
    return loose && zip.contains(QStringLiteral("content.xml"));
}

ActResult OdtReader::read(const ZipArchive &zip)
{
    const auto bytes = zip.read(QStringLiteral("content.xml"));
    if (!bytes)
        return ActResult::failure(ActReaderError::unreadable());

    QXmlStreamReader xml(*bytes);
    QString text;
    // A counter rather than a flag, because paragraphs nest: a text box inside a paragraph holds
    // its own. Text after the inner end still belongs to the outer one.
    int paragraphDepth = 0;
    bool pendingSpace = false; // white space in paragraph text collapses to one space
    while (!xml.atEnd()) {
        switch (xml.readNext()) {
        case QXmlStreamReader::StartElement: {
            const QStringView ns = xml.namespaceUri();
            const QStringView name = xml.name();
            if (isSkipped(ns, name)) {
                // Reads up to the matching end tag, so paragraphs inside a note never touch
                // paragraphDepth.
                xml.skipCurrentElement();
                break;
            }
            if (ns != textNs)
                break;
            if (name == u"p" || name == u"h") {
                ++paragraphDepth;
                pendingSpace = false;
            } else if (paragraphDepth > 0 && name == u"s") {
                bool ok = false;
                // A missing or unreadable count means one space, and the clamp keeps a huge one
                // from filling memory. These spaces add to a pending one: "a", a blank, a count of
                // 2 and "b" give three spaces between the letters.
                const int count = xml.attributes().value(textNs, QLatin1String("c")).toInt(&ok);
                if (pendingSpace)
                    text += u' ';
                text += QString(ok ? std::clamp(count, 1, 1000) : 1, u' ');
                pendingSpace = false;
            } else if (paragraphDepth > 0 && name == u"tab") {
                text += u'\t';
                pendingSpace = false;
            } else if (paragraphDepth > 0 && name == u"line-break") {
                text += u'\n';
                pendingSpace = false;
            }
            break;
        }
        case QXmlStreamReader::EndElement:
            if (xml.namespaceUri() == textNs && (xml.name() == u"p" || xml.name() == u"h") &&
                paragraphDepth > 0) {
                --paragraphDepth;
                text += u'\n';
                pendingSpace = false;
            }
            break;
        case QXmlStreamReader::Characters:
            if (paragraphDepth == 0)
                break;
            // pendingSpace outlives the text chunk, so blanks on both sides of a span boundary
            // still give one space. It is written only when a further character follows, which
            // drops trailing white space.
            for (const QChar c : xml.text()) {
                if (isXmlSpace(c)) {
                    // Leading white space of a paragraph is dropped, inner runs become one space.
                    if (!text.isEmpty() && !text.endsWith(u'\n') && !text.endsWith(u'\t'))
                        pendingSpace = true;
                    continue;
                }
                if (pendingSpace)
                    text += u' ';
                pendingSpace = false;
                text += c;
            }
            break;
        default:
            break;
        }
    }
    // atEnd() is also true after a parse error, so the two endings are told apart here.
    if (xml.hasError())
        return ActResult::failure(ActReaderError::unreadable());
    return ActResult::ofText(text);
}
