/*
 * Pulls the plain text out of a Word document held in a zip archive. The package relationships
 * lead to the main part, whose XML is then streamed once; two depth counters decide which
 * characters, tabs and breaks count as text, and the end of each paragraph adds a line break. A
 * missing or malformed main part yields a failure, not partial text.
 */
#include "DocxReader.h"

#include "ZipArchive.h"

#include <QXmlStreamReader>

namespace {

const QString defaultPart = QStringLiteral("word/document.xml");

// The same element names live in two namespaces, the transitional and the strict form of the
// format.
bool isWordNamespace(QStringView ns)
{
    return ns == u"http://schemas.openxmlformats.org/wordprocessingml/2006/main" ||
           ns == u"http://purl.oclc.org/ooxml/wordprocessingml/main";
}

// The main document part as the package relationships name it; most files use the default name.
QString mainPart(const ZipArchive &zip)
{
    const auto rels = zip.read(QStringLiteral("_rels/.rels"), 1024 * 1024);
    if (!rels)
        return defaultPart;
    QXmlStreamReader xml(*rels);
    while (!xml.atEnd()) {
        // Comparing just the end of the type accepts both forms of the relationship, whose leading
        // parts differ.
        if (xml.readNext() != QXmlStreamReader::StartElement || xml.name() != u"Relationship" ||
            !xml.attributes().value(QLatin1String("Type")).endsWith(u"/officeDocument"))
            continue;
        QString target = xml.attributes().value(QLatin1String("Target")).toString();
        // A target may be written from the package root: "/word/document.xml" becomes
        // "word/document.xml", the form archive entry names take.
        while (target.startsWith(u'/'))
            target.remove(0, 1);
        return target.isEmpty() ? defaultPart : target;
    }
    return defaultPart;
}

} // namespace

bool DocxReader::recognises(const ZipArchive &zip)
{
    return zip.contains(defaultPart) || zip.contains(mainPart(zip));
}

ActResult DocxReader::read(const ZipArchive &zip)
{
    QString part = mainPart(zip);
    // A relationship can name a part the archive lacks; the default name is then tried before
    // giving up.
    if (!zip.contains(part))
        part = defaultPart;
    const auto bytes = zip.read(part);
    if (!bytes)
        return ActResult::failure(ActReaderError::unreadable());

    QXmlStreamReader xml(*bytes);
    QString text;
    int textDepth = 0; // inside <w:t>
    int runDepth = 0;  // inside <w:r>: tabs and breaks elsewhere are layout settings, not text
    while (!xml.atEnd()) {
        switch (xml.readNext()) {
        case QXmlStreamReader::StartElement: {
            const QStringView name = xml.name();
            if (name == u"Fallback" &&
                xml.namespaceUri() == u"http://schemas.openxmlformats.org/markup-compatibility/2006") {
                // Alternate content repeats its text in a fallback for old readers: read it once.
                xml.skipCurrentElement();
                break;
            }
            if (!isWordNamespace(xml.namespaceUri()))
                break;
            if (name == u"moveFrom") {
                // Tracked moves keep the text at both places; the new place is the one that counts.
                xml.skipCurrentElement();
                break;
            }
            // A paragraph with one run holding "A", a tab and "B" comes out as "A", a tab, "B" and
            // a line break.
            if (name == u"t")
                ++textDepth;
            else if (name == u"r")
                ++runDepth;
            else if (runDepth > 0 && name == u"tab")
                text += u'\t';
            else if (runDepth > 0 && (name == u"br" || name == u"cr"))
                text += u'\n';
            else if (runDepth > 0 && name == u"noBreakHyphen")
                text += u'-';
            break;
        }
        case QXmlStreamReader::EndElement:
            if (!isWordNamespace(xml.namespaceUri()))
                break;
            if (xml.name() == u"t")
                textDepth = std::max(0, textDepth - 1);
            else if (xml.name() == u"r")
                runDepth = std::max(0, runDepth - 1);
            else if (xml.name() == u"p")
                text += u'\n';
            break;
        case QXmlStreamReader::Characters:
            // Drops the whitespace between elements and the text held in other elements, such as
            // field codes.
            if (textDepth > 0)
                text += xml.text();
            break;
        default:
            break;
        }
    }
    // A truncated part also ends the loop, so the text gathered so far is discarded here.
    if (xml.hasError())
        return ActResult::failure(ActReaderError::unreadable());
    return ActResult::ofText(text);
}
