#include "DocxReader.h"

#include "ZipArchive.h"

#include <QXmlStreamReader>

using namespace Qt::Literals::StringLiterals;

namespace {

const QString defaultPart = QStringLiteral("word/document.xml");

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
        if (xml.readNext() != QXmlStreamReader::StartElement || xml.name() != u"Relationship" ||
            !xml.attributes().value(QLatin1String("Type")).endsWith(u"/officeDocument"))
            continue;
        QString target = xml.attributes().value(QLatin1String("Target")).toString();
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

namespace {

// The parts a document's relationships name of one kind ("header", "footer", "footnotes", "endnotes"), in
// the order listed, each once.
QStringList relatedParts(const ZipArchive &zip, const QString &part, QStringView kind)
{
    const qsizetype slash = part.lastIndexOf(u'/');
    const QString folder = slash >= 0 ? part.left(slash + 1) : QString();
    const auto rels = zip.read(folder + u"_rels/"_s + part.mid(slash + 1) + u".rels"_s, 1024 * 1024);
    QStringList parts;
    if (!rels)
        return parts;
    QXmlStreamReader xml(*rels);
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement || xml.name() != u"Relationship")
            continue;
        const QXmlStreamAttributes attributes = xml.attributes();
        const QStringView type = attributes.value(QLatin1String("Type"));
        if (!type.endsWith(kind) || type.size() <= kind.size() ||
            type[type.size() - kind.size() - 1] != u'/' ||
            attributes.value(QLatin1String("TargetMode")) == u"External")
            continue;
        QString target = attributes.value(QLatin1String("Target")).toString();
        target = target.startsWith(u'/') ? target.mid(1) : folder + target;
        if (!parts.contains(target))
            parts.append(target);
    }
    return parts;
}

bool isLayoutNote(QStringView type)
{
    return type == u"separator" || type == u"continuationSeparator" || type == u"continuationNotice";
}

// Appends the text of one part; false when its XML is broken or the text passes the cap.
bool readPart(const QByteArray &bytes, QString &text)
{
    QXmlStreamReader xml(bytes);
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
            if ((name == u"footnote" || name == u"endnote") &&
                isLayoutNote(xml.attributes().value(xml.namespaceUri().toString(), QLatin1String("type")))) {
                // Separator lines and continuation notices are layout, not notes.
                xml.skipCurrentElement();
                break;
            }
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
            if (textDepth > 0)
                text += xml.text();
            break;
        default:
            break;
        }
        if (text.size() > ActResult::maxTextLength)
            return false;
    }
    return !xml.hasError();
}

} // namespace

ActResult DocxReader::read(const ZipArchive &zip)
{
    QString part = mainPart(zip);
    if (!zip.contains(part))
        part = defaultPart;
    const auto bytes = zip.read(part);
    if (!bytes)
        return ActResult::failure(ActReaderError::unreadable());

    // Page headers first, then the body, the footers and the notes: a case number printed only in the
    // header still stands before the text that refers to it.
    QString text;
    auto readRelated = [&](QStringView kind) {
        for (const QString &related : relatedParts(zip, part, kind)) {
            const auto partBytes = zip.read(related);
            // A damaged header is no reason to lose the body.
            if (partBytes) {
                QString partText;
                if (readPart(*partBytes, partText))
                    text += partText;
            }
        }
        return text.size() <= ActResult::maxTextLength;
    };
    if (!readRelated(u"header"))
        return ActResult::failure(ActReaderError::unreadable());
    if (!readPart(*bytes, text))
        return ActResult::failure(ActReaderError::unreadable());
    for (const QStringView kind : {u"footer", u"footnotes", u"endnotes"}) {
        if (!readRelated(kind))
            return ActResult::failure(ActReaderError::unreadable());
    }
    return ActResult::ofText(text);
}
