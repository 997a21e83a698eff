/*
 * Converts UUIDs to and from text; both parse() overloads share one template that reads two hex
 * digits per byte through a table built at compile time.
 */
#include "UuidText.h"

#include <QString>
#include <array>

namespace {

// Filled with -1 first, so that a character that is no digit differs from the digit 0.
constexpr std::array<signed char, 256> hexDigits = [] {
    std::array<signed char, 256> t{};
    t.fill(-1);
    for (int c = '0'; c <= '9'; ++c)
        t[size_t(c)] = static_cast<signed char>(c - '0');
    for (int c = 'a'; c <= 'f'; ++c)
        t[size_t(c)] = t[size_t(c - 'a' + 'A')] = static_cast<signed char>(c - 'a' + 10);
    return t;
}();

inline int hexValue(char16_t c)
{
    // Code units from 256 up have no entry; without the bound they would read past the table.
    return c < hexDigits.size() ? hexDigits[c] : -1;
}

// Both kinds of text give their characters as UTF-16 code units.
template <typename Text> std::optional<QUuid> parseText(Text s)
{
    if (s.size() != 36)
        return std::nullopt;
    uchar bytes[16];
    int n = 0;
    for (qsizetype i = 0; i < 36;) {
        if (i == 8 || i == 13 || i == 18 || i == 23) {
            if (s[i].unicode() != u'-')
                return std::nullopt;
            ++i;
            continue;
        }
        // The groups have even lengths, so a pair never straddles a dash and i + 1 stays inside
        // the text.
        const int hi = hexValue(s[i].unicode()), lo = hexValue(s[i + 1].unicode());
        if (hi < 0 || lo < 0)
            return std::nullopt;
        // "A7" gives 10 << 4 | 7 = 167; the 32 digits fill exactly 16 bytes.
        bytes[n++] = static_cast<uchar>(hi << 4 | lo);
        i += 2;
    }
    return QUuid::fromRfc4122(QByteArrayView(reinterpret_cast<const char *>(bytes), 16));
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

std::optional<QUuid> parse(QStringView text)
{
    return parseText(text);
}

std::optional<QUuid> parse(QLatin1StringView text)
{
    return parseText(text);
}

} // namespace UuidText
