#pragma once

#include <QByteArray>
#include <QString>

// Text out of web pages.
class HtmlText
{
public:
    // A court page as downloaded or saved: charset sniffed from the head, scripts, styles and tags stripped,
    // a fixed set of entities decoded, blank runs collapsed.
    static QString strip(const QByteArray &bytes, const QString &encodingName = QString());
    // The encoding `strip` reads the page in: "windows-1251" or "utf-8".
    static QString chooseEncoding(const QByteArray &bytes, const QString &encodingName);
    // HTML inside a rich document (a web archive, a Word page saved as HTML) rendered as a document would
    // show it, through the rich-text engine.
    static QString render(const QString &html);
    // The bytes of such a document decoded: in the declared encoding, else Windows-1251 when the head names
    // it, else UTF-8.
    static QString decodeDocument(const QByteArray &bytes, const QString &encodingName = QString());
};
