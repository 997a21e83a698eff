#include "UuidText.h"

#include <QString>

namespace {
inline int hexValue(char16_t c)
{
    if (c >= u'0' && c <= u'9')
        return c - u'0';
    if (c >= u'a' && c <= u'f')
        return c - u'a' + 10;
    if (c >= u'A' && c <= u'F')
        return c - u'A' + 10;
    return -1;
}
} // namespace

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
    uchar bytes[16];
    int n = 0;
    for (qsizetype i = 0; i < 36;) {
        if (i == 8 || i == 13 || i == 18 || i == 23) {
            if (s[i] != u'-')
                return std::nullopt;
            ++i;
            continue;
        }
        const int hi = hexValue(s[i].unicode()), lo = hexValue(s[i + 1].unicode());
        if (hi < 0 || lo < 0)
            return std::nullopt;
        bytes[n++] = static_cast<uchar>(hi << 4 | lo);
        i += 2;
    }
    return QUuid::fromRfc4122(QByteArrayView(reinterpret_cast<const char *>(bytes), 16));
}

} // namespace UuidText
