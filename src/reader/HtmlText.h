#pragma once

#include <QByteArray>
#include <QString>
#include <QStringView>

// Text out of web pages.
class HtmlText
{
public:
    // A court page as downloaded or saved: charset sniffed from the head, then extract().
    static QString strip(const QByteArray &bytes, const QString &encodingName = QString());
    // The text a browser shows for `html`, in one pass over it: white space collapsed, block elements and
    // <br> ending lines, <pre> kept as it stands, entities decoded; scripts, styles, <head> and the like left
    // out. Stops once the text is longer than `limit`.
    static QString extract(QStringView html, qsizetype limit);
    // The encoding `strip` reads the page in: "windows-1251" or "utf-8".
    static QString chooseEncoding(const QByteArray &bytes, const QString &encodingName);
    // HTML inside a rich document (a web archive, a Word page saved as HTML) as a document would show it;
    // the same linear extraction, so nested unclosed markup costs no more than its length.
    static QString render(const QString &html);
    // The bytes of such a document decoded: in the declared encoding, else Windows-1251 when the head names
    // it, else UTF-8.
    static QString decodeDocument(const QByteArray &bytes, const QString &encodingName = QString());
};
