/*
 * Turns instants into the 20-character UTC form and back with integer arithmetic on days and
 * seconds. Writing floors milliseconds to seconds, splits them into a day number and a second of
 * the day, and fills a fixed buffer. Reading checks length, separators and ranges before it builds
 * the same two numbers again. floorToSecond shares the writer's flooring, so for years 0 to 9999
 * it equals what a written date reads back as.
 */
#include "IsoDate.h"

namespace {

// Days since 1970-01-01 of a proleptic Gregorian date (H. Hinnant's civil-date algorithm).
constexpr qint64 daysFromCivil(qint64 y, unsigned m, unsigned d)
{
    // Years start in March here, so the leap day comes last and January and February belong to the
    // year before: 1970-01-01 gives y 1969, era 4, yoe 369, doy 306, doe 135080, and 584388 +
    // 135080 - 719468 = 0.
    y -= m <= 2;
    const qint64 era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<qint64>(doe) - 719468;
}

struct Civil
{
    qint64 year;
    unsigned month;
    unsigned day;
};

constexpr Civil civilFromDays(qint64 z)
{
    z += 719468;
    // Subtracting 146096 makes the division round down for negative z, which keeps doe within
    // 0..146096 and the unsigned arithmetic below valid.
    const qint64 era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const qint64 y = static_cast<qint64>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    const unsigned d = doy - (153 * mp + 2) / 5 + 1;
    const unsigned m = mp < 10 ? mp + 3 : mp - 9;
    return {y + (m <= 2), m, d};
}

constexpr bool isLeap(qint64 y)
{
    return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

constexpr unsigned daysInMonth(qint64 y, unsigned m)
{
    constexpr unsigned days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // The month indexes the table unchecked, so it must be 1 to 12; parseText tests that first.
    return m == 2 && isLeap(y) ? 29 : days[m - 1];
}

qint64 floorDiv(qint64 a, qint64 b)
{
    qint64 q = a / b;
    // Division truncates toward zero, so an inexact quotient of opposite signs is lowered by one:
    // -1 / 1000 gives -1, not 0.
    if ((a % b != 0) && ((a < 0) != (b < 0)))
        --q;
    return q;
}

// The number written by `count` ASCII digits at `p`, or -1.
inline int digits(const char *p, int count)
{
    int v = 0;
    for (int i = 0; i < count; ++i) {
        if (p[i] < '0' || p[i] > '9')
            return -1;
        v = v * 10 + (p[i] - '0');
    }
    return v;
}

// Both kinds of text give their characters as UTF-16 code units; the form has only ASCII ones.
template <typename Text> std::optional<QDateTime> parseText(Text text)
{
    if (text.size() != 20)
        return std::nullopt;
    char s[20];
    for (qsizetype i = 0; i < 20; ++i) {
        const char16_t c = text[i].unicode();
        if (c > 0x7f)
            return std::nullopt;
        s[i] = char(c);
    }
    if (s[4] != '-' || s[7] != '-' || s[10] != 'T' || s[13] != ':' || s[16] != ':' || s[19] != 'Z')
        return std::nullopt;
    const int y = digits(s, 4), mo = digits(s + 5, 2), d = digits(s + 8, 2);
    const int h = digits(s + 11, 2), mi = digits(s + 14, 2), se = digits(s + 17, 2);
    // A non-digit came back as -1, which these bounds reject too. Second 60 is refused, so a leap
    // second does not parse.
    if (y < 0 || mo < 1 || mo > 12 || d < 1 || h < 0 || h > 23 || mi < 0 || mi > 59 || se < 0 || se > 59)
        return std::nullopt;
    if (static_cast<unsigned>(d) > daysInMonth(y, static_cast<unsigned>(mo)))
        return std::nullopt;
    const qint64 secs = daysFromCivil(y, static_cast<unsigned>(mo), static_cast<unsigned>(d)) * 86400 +
                        h * 3600 + mi * 60 + se;
    return QDateTime::fromSecsSinceEpoch(secs, Qt::UTC);
}

inline void put(char *p, unsigned v, int width)
{
    for (int i = width - 1; i >= 0; --i) {
        p[i] = static_cast<char>('0' + v % 10);
        v /= 10;
    }
}

} // namespace

namespace IsoDate {

void appendTo(QByteArray &out, const QDateTime &instant)
{
    const qint64 secs = floorDiv(instant.toMSecsSinceEpoch(), 1000);
    const qint64 days = floorDiv(secs, 86400);
    // Floored days keep this within 0..86399: 1 ms before the epoch gives secs -1, days -1 and sod
    // 86399, written as 1969-12-31T23:59:59Z.
    const qint64 sod = secs - days * 86400;
    const Civil c = civilFromDays(days);
    char buf[20];
    // The field holds four digits, so a year outside 0..9999 is clamped; month and day stay as
    // computed.
    put(buf, static_cast<unsigned>(c.year < 0 ? 0 : (c.year > 9999 ? 9999 : c.year)), 4);
    buf[4] = '-';
    put(buf + 5, c.month, 2);
    buf[7] = '-';
    put(buf + 8, c.day, 2);
    buf[10] = 'T';
    put(buf + 11, static_cast<unsigned>(sod / 3600), 2);
    buf[13] = ':';
    put(buf + 14, static_cast<unsigned>(sod / 60 % 60), 2);
    buf[16] = ':';
    put(buf + 17, static_cast<unsigned>(sod % 60), 2);
    buf[19] = 'Z';
    out.append(buf, 20);
}

QByteArray format(const QDateTime &instant)
{
    QByteArray out;
    out.reserve(20);
    appendTo(out, instant);
    return out;
}

std::optional<QDateTime> parse(QStringView text)
{
    return parseText(text);
}

std::optional<QDateTime> parse(QLatin1StringView text)
{
    return parseText(text);
}

QDateTime floorToSecond(const QDateTime &instant)
{
    return QDateTime::fromSecsSinceEpoch(floorDiv(instant.toMSecsSinceEpoch(), 1000), Qt::UTC);
}

} // namespace IsoDate
