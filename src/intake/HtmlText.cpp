/*
 * Turns HTML into plain text in two ways. strip() works on raw bytes with regular expressions, in
 * steps whose order matters; decodeDocument() and render() go through a text decoder and the
 * rich-text engine. Both ways can rely on chooseEncoding(), which looks for a charset name near
 * the start of the bytes.
 */
#include "HtmlText.h"

#include "TextDecoder.h"

#include <QRegularExpression>
#include <QTextDocument>

namespace {

constexpr qsizetype headLength = 4000;

void replaceAll(QString &text, const QString &pattern, const QString &with)
{
    const QRegularExpression re(pattern, QRegularExpression::CaseInsensitiveOption |
                                             QRegularExpression::UseUnicodePropertiesOption);
    text.replace(re, with);
}

} // namespace

QString HtmlText::chooseEncoding(const QByteArray &bytes, const QString &encodingName)
{
    // The names sought are plain ASCII, so they survive a lossy UTF-8 decoding even when the page
    // is really Windows-1251.
    const QString head =
        TextDecoder::utf8Lossy(QByteArrayView(bytes).first(std::min(bytes.size(), headLength))).toLower();
    if (head.contains(u"windows-1251") || head.contains(u"cp1251") ||
        encodingName.toLower().contains(u"1251"))
        return QStringLiteral("windows-1251");
    return QStringLiteral("utf-8");
}

QString HtmlText::strip(const QByteArray &bytes, const QString &encodingName)
{
    std::optional<QString> decoded;
    if (chooseEncoding(bytes, encodingName) == u"windows-1251")
        decoded = TextDecoder::windows1251(bytes);
    else
        decoded = TextDecoder::utf8(bytes);
    // A page the chosen decoder rejects is still read, lossily as UTF-8.
    QString text = decoded ? *decoded : TextDecoder::utf8Lossy(bytes);

    // These elements go with their contents, before the general tag removal, which would leave
    // script code in the text. The back-reference makes the closing tag match the opening one.
    replaceAll(text, QStringLiteral(R"(<(script|style|head|noscript)[^>]*>[\s\S]*?</\1>)"),
               QStringLiteral(" "));
    // Must run before the next step, which would turn these tags into spaces and lose the line
    // ends.
    replaceAll(text, QStringLiteral(R"(<\s*(br|/p|/div|/tr|/h\d|/li|/table)[^>]*>)"), QStringLiteral("\n"));
    replaceAll(text, QStringLiteral(R"(<[^>]+>)"), QStringLiteral(" "));

    // "&amp;" goes last so that an escaped entity ("&amp;lt;") comes out as written ("&lt;").
    static const std::pair<const char16_t *, const char16_t *> entities[] = {
        {u"&nbsp;", u" "},      {u"&laquo;", u"\u00AB"}, {u"&raquo;", u"\u00BB"}, {u"&quot;", u"\""},
        {u"&lt;", u"<"},        {u"&gt;", u">"},         {u"&ndash;", u"\u2013"}, {u"&mdash;", u"\u2014"},
        {u"&#171;", u"\u00AB"}, {u"&#187;", u"\u00BB"},  {u"&#160;", u" "},       {u"&amp;", u"&"},
    };
    // Entities are decoded after the tags are gone, so "&lt;b&gt;" stays in the text as "<b>".
    for (const auto &[entity, with] : entities)
        text.replace(QString::fromUtf16(entity), QString::fromUtf16(with));

    replaceAll(text, QStringLiteral(R"([ \t]+)"), QStringLiteral(" "));
    // Blank lines vanish, even those holding spaces: "a\n \n\nb" becomes "a\nb".
    replaceAll(text, QStringLiteral(R"(\n\s*\n+)"), QStringLiteral("\n"));
    return text;
}

QString HtmlText::render(const QString &html)
{
    QTextDocument document;
    document.setHtml(html);
    // Images stand in the text as object replacement characters; they are no text.
    return document.toPlainText().remove(QChar::ObjectReplacementCharacter);
}

QString HtmlText::decodeDocument(const QByteArray &bytes, const QString &encodingName)
{
    // A declared encoding is what the page was shown in; only a page without one is sniffed.
    if (!encodingName.trimmed().isEmpty())
        return TextDecoder::named(bytes, encodingName);
    if (chooseEncoding(bytes, QString()) == u"windows-1251")
        return TextDecoder::windows1251Lossy(bytes);
    return TextDecoder::utf8Lossy(bytes);
}
