#include "OdtReader.h"

#include "ZipArchive.h"

#include <QXmlStreamReader>

namespace {

const QString textNs = QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:text:1.0");
const QString officeNs = QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:office:1.0");
const QString svgNs = QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0");
const QString styleNs = QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:style:1.0");

bool isSkipped(QStringView ns, QStringView name)
{
    if (ns == textNs)
        return name == u"note-citation" || name == u"tracked-changes" || name == u"sequence-decls";
    if (ns == officeNs)
        return name == u"annotation" || name == u"binary-data";
    if (ns == svgNs)
        return name == u"desc" || name == u"title";
    return false;
}

bool isXmlSpace(QChar c)
{
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r';
}

// One stream of paragraphs (the body, the notes, the headers, the footers) with its own white-space state.
struct Sink
{
    QString text;
    int paragraphDepth = 0;
    bool pendingSpace = false; // white space in paragraph text collapses to one space
};

// Reads one part, sending each paragraph to the sink `route` names for where it stands; false when the XML is
// broken or the text passes the cap.
template <typename Route> bool readPart(const QByteArray &bytes, Route route)
{
    QXmlStreamReader xml(bytes);
    QList<Sink *> open; // the sink of each open element, so an end goes back to the enclosing one
    Sink *sink = nullptr;
    qsizetype total = 0;
    while (!xml.atEnd()) {
        switch (xml.readNext()) {
        case QXmlStreamReader::StartElement: {
            const QStringView ns = xml.namespaceUri();
            const QStringView name = xml.name();
            if (isSkipped(ns, name)) {
                xml.skipCurrentElement();
                break;
            }
            open.append(sink);
            sink = route(ns, name, sink);
            if (!sink || ns != textNs)
                break;
            const qsizetype before = sink->text.size();
            if (name == u"p" || name == u"h") {
                ++sink->paragraphDepth;
                sink->pendingSpace = false;
            } else if (sink->paragraphDepth > 0 && name == u"s") {
                bool ok = false;
                const int count = xml.attributes().value(textNs, QLatin1String("c")).toInt(&ok);
                if (sink->pendingSpace)
                    sink->text += u' ';
                sink->text += QString(ok ? std::clamp(count, 1, 1000) : 1, u' ');
                sink->pendingSpace = false;
            } else if (sink->paragraphDepth > 0 && name == u"tab") {
                sink->text += u'\t';
                sink->pendingSpace = false;
            } else if (sink->paragraphDepth > 0 && name == u"line-break") {
                sink->text += u'\n';
                sink->pendingSpace = false;
            }
            total += sink->text.size() - before;
            break;
        }
        case QXmlStreamReader::EndElement:
            if (sink && xml.namespaceUri() == textNs && (xml.name() == u"p" || xml.name() == u"h") &&
                sink->paragraphDepth > 0) {
                --sink->paragraphDepth;
                sink->text += u'\n';
                ++total;
                sink->pendingSpace = false;
            }
            sink = open.isEmpty() ? nullptr : open.takeLast();
            break;
        case QXmlStreamReader::Characters: {
            if (!sink || sink->paragraphDepth == 0)
                break;
            const qsizetype before = sink->text.size();
            for (const QChar c : xml.text()) {
                if (isXmlSpace(c)) {
                    // Leading white space of a paragraph is dropped, inner runs become one space.
                    if (!sink->text.isEmpty() && !sink->text.endsWith(u'\n') && !sink->text.endsWith(u'\t'))
                        sink->pendingSpace = true;
                    continue;
                }
                if (sink->pendingSpace)
                    sink->text += u' ';
                sink->pendingSpace = false;
                sink->text += c;
            }
            total += sink->text.size() - before;
            break;
        }
        default:
            break;
        }
        // Repeated-space elements expand each byte up to a thousandfold: stop at the cap, not at the memory.
        if (total > ActResult::maxTextLength)
            return false;
    }
    return !xml.hasError();
}

} // namespace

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

    Sink body, notes, headers, footers;
    const bool ok = readPart(*bytes, [&](QStringView ns, QStringView name, Sink *current) {
        if (ns == textNs && name == u"note-body")
            return &notes;
        return current ? current : &body;
    });
    if (!ok)
        return ActResult::failure(ActReaderError::unreadable());

    // Page headers and footers belong to the master pages; a damaged styles part only loses them.
    if (const auto styles = zip.read(QStringLiteral("styles.xml"))) {
        Sink stylesHeaders, stylesFooters;
        const bool stylesOk =
            readPart(*styles, [&](QStringView ns, QStringView name, Sink *current) -> Sink * {
                if (ns == styleNs && (name == u"header" || name == u"header-left" || name == u"header-first"))
                    return &stylesHeaders;
                if (ns == styleNs && (name == u"footer" || name == u"footer-left" || name == u"footer-first"))
                    return &stylesFooters;
                return current;
            });
        if (stylesOk) {
            headers = stylesHeaders;
            footers = stylesFooters;
        }
    }
    return ActResult::ofText(headers.text + body.text + footers.text + notes.text);
}
