/*
 * Steps down a property list one dictionary at a time, from the root to the main resource to its
 * data, and any step that yields nothing ends in the same unreadable failure. The bytes found are
 * then decoded with the recorded encoding, as plain text or as rendered HTML.
 */
#include "WebArchiveReader.h"

#include "BinaryPlist.h"
#include "HtmlText.h"
#include "TextDecoder.h"

ActResult WebArchiveReader::read(const QByteArray &bytes)
{
    BinaryPlist plist;
    if (!plist.load(bytes))
        return ActResult::failure(ActReaderError::unreadable());
    const auto root = plist.dictionary(plist.root());
    if (!root || !root->contains(QStringLiteral("WebMainResource")))
        return ActResult::failure(ActReaderError::unreadable());
    const auto main = plist.dictionary(root->value(QStringLiteral("WebMainResource")));
    if (!main || !main->contains(QStringLiteral("WebResourceData")))
        return ActResult::failure(ActReaderError::unreadable());
    const auto data = plist.data(main->value(QStringLiteral("WebResourceData")));
    if (!data)
        return ActResult::failure(ActReaderError::unreadable());

    // Both fields are optional: a missing key or a value without a string becomes an empty string,
    // so an archive that records no MIME type is treated as HTML.
    auto field = [&](const QString &key) {
        if (!main->contains(key))
            return QString();
        return plist.string(main->value(key)).value_or(QString());
    };
    const QString encoding = field(QStringLiteral("WebResourceTextEncodingName"));
    const QString mimeType = field(QStringLiteral("WebResourceMIMEType")).toLower();
    if (mimeType.startsWith(u"text/plain"))
        return ActResult::ofText(TextDecoder::named(*data, encoding));
    return ActResult::ofText(HtmlText::render(HtmlText::decodeDocument(*data, encoding)));
}
