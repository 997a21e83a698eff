#include "FuzzTargets.h"

#include "ActReader.h"
#include "HtmlText.h"

// A page as a link brings it (stripped) and as a file or web archive holds it (decoded, then rendered), with
// and without a declared encoding. The first byte picks the declared one.
QString FuzzTargets::html(QByteArrayView input)
{
    static const QString declared[] = {QString(), QStringLiteral("windows-1251"), QStringLiteral("utf-8"),
                                       QStringLiteral("koi8-r"), QStringLiteral("no-such-charset")};
    const QString encoding =
        input.isEmpty() ? QString() : declared[quint8(input.front()) % std::size(declared)];
    const QByteArray bytes = input.toByteArray();
    const QString chosen = HtmlText::chooseEncoding(bytes, encoding);
    if (chosen != u"windows-1251" && chosen != u"utf-8")
        return QStringLiteral("an encoding other than the two the page is read in: ") + chosen;
    ActReader::html(bytes, encoding);
    HtmlText::render(HtmlText::decodeDocument(bytes, encoding));
    return {};
}
