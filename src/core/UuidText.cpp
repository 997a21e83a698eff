#include "UuidText.h"

#include <QString>

namespace UuidText {

QByteArray format(const QUuid &id)
{
    return id.toByteArray(QUuid::WithoutBraces).toUpper();
}

QString toString(const QUuid &id)
{
    return QString::fromLatin1(format(id));
}

std::optional<QUuid> parse(QStringView s)
{
    if (s.size() != 36)
        return std::nullopt;
    for (qsizetype i = 0; i < 36; ++i) {
        const char16_t c = s[i].unicode();
        if (i == 8 || i == 13 || i == 18 || i == 23) {
            if (c != u'-')
                return std::nullopt;
        } else if (!((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F'))) {
            return std::nullopt;
        }
    }
    const QUuid id = QUuid::fromString(s);
    if (id.isNull() && s != u"00000000-0000-0000-0000-000000000000")
        return std::nullopt;
    return id;
}

} // namespace UuidText
