#include "TextDecoder.h"

#include "ActResult.h"

#include <QStringDecoder>
#include <array>

namespace {

constexpr char16_t invalidByte = 0;

// 0x80..0xFF of Windows-1251.
constexpr std::array<char16_t, 128> cp1251High = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021, 0x20AC, 0x2030, 0x0409, 0x2039, 0x040A,
    0x040C, 0x040B, 0x040F, 0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, invalidByte,
    0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F, 0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490,
    0x00A6, 0x00A7, 0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407, 0x00B0, 0x00B1, 0x0406,
    0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7, 0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457,
    // 0xC0..0xFF: А..я in order
    0x0410, 0x0411, 0x0412, 0x0413, 0x0414, 0x0415, 0x0416, 0x0417, 0x0418, 0x0419, 0x041A, 0x041B, 0x041C,
    0x041D, 0x041E, 0x041F, 0x0420, 0x0421, 0x0422, 0x0423, 0x0424, 0x0425, 0x0426, 0x0427, 0x0428, 0x0429,
    0x042A, 0x042B, 0x042C, 0x042D, 0x042E, 0x042F, 0x0430, 0x0431, 0x0432, 0x0433, 0x0434, 0x0435, 0x0436,
    0x0437, 0x0438, 0x0439, 0x043A, 0x043B, 0x043C, 0x043D, 0x043E, 0x043F, 0x0440, 0x0441, 0x0442, 0x0443,
    0x0444, 0x0445, 0x0446, 0x0447, 0x0448, 0x0449, 0x044A, 0x044B, 0x044C, 0x044D, 0x044E, 0x044F};

// Decodes Windows-1251; returns false at the first undefined byte when `strict`, else puts U+FFFD there.
bool decode1251(QByteArrayView bytes, bool strict, QString &out)
{
    out.resize(bytes.size());
    QChar *dst = out.data();
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        char16_t u = b < 0x80 ? char16_t(b) : cp1251High[b - 0x80];
        if (b >= 0x80 && u == invalidByte) {
            if (strict)
                return false;
            u = QChar::ReplacementCharacter;
        }
        *dst++ = QChar(u);
    }
    return true;
}

QString lossy(QByteArrayView bytes, const char *name)
{
    QStringDecoder decoder(name, QStringConverter::Flag::Stateless);
    if (!decoder.isValid())
        decoder = QStringDecoder("windows-1252", QStringConverter::Flag::Stateless);
    if (!decoder.isValid())
        return QString::fromLatin1(bytes);
    return decoder.decode(bytes);
}

} // namespace

std::optional<QString> TextDecoder::utf8(QByteArrayView bytes)
{
    // Stateless: a sequence cut off at the end is an error, not something to wait for.
    QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

std::optional<QString> TextDecoder::windows1251(QByteArrayView bytes)
{
    QString text;
    if (!decode1251(bytes, true, text))
        return std::nullopt;
    return text;
}

QString TextDecoder::utf8Lossy(QByteArrayView bytes)
{
    QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    return decoder.decode(bytes);
}

QString TextDecoder::windows1251Lossy(QByteArrayView bytes)
{
    QString text;
    decode1251(bytes, false, text);
    return text;
}

std::optional<QString> TextDecoder::unmarkedUtf16(QByteArrayView bytes)
{
    if (bytes.size() < 4 || bytes.size() % 2 != 0)
        return std::nullopt;
    qsizetype zeros[2] = {0, 0};
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == 0)
            ++zeros[i % 2];
    }
    const qsizetype units = bytes.size() / 2;
    // Little-endian text keeps the zero high byte second; one text in twenty units being a space, digit or
    // line break is far less than any act has.
    const bool little = zeros[1] * 20 >= units && zeros[0] * 10 <= zeros[1];
    const bool big = zeros[0] * 20 >= units && zeros[1] * 10 <= zeros[0];
    if (little == big)
        return std::nullopt;
    QStringDecoder decoder(little ? QStringConverter::Utf16LE : QStringConverter::Utf16BE,
                           QStringConverter::Flag::Stateless);
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

bool TextDecoder::mostlyUtf8(QByteArrayView bytes)
{
    qsizetype good = 0, bad = 0;
    const qsizetype n = bytes.size();
    for (qsizetype i = 0; i < n;) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        if (b < 0x80) {
            ++i;
            continue;
        }
        const int length = b >= 0xC2 && b <= 0xDF   ? 2
                           : b >= 0xE0 && b <= 0xEF ? 3
                           : b >= 0xF0 && b <= 0xF4 ? 4
                                                    : 0;
        bool ok = length > 0 && i + length <= n;
        for (int k = 1; ok && k < length; ++k)
            ok = (static_cast<unsigned char>(bytes[i + k]) & 0xC0) == 0x80;
        if (ok) {
            ++good;
            i += length;
        } else {
            ++bad;
            ++i;
        }
    }
    // Windows-1251 letters almost never form a sequence (a lower-case letter is never a continuation byte),
    // so Russian text in it has next to none, against one bad byte each letter.
    return good > 0 && bad <= good;
}

std::optional<QString> TextDecoder::plainText(QByteArrayView bytes)
{
    // No encoding here takes more than three bytes for a UTF-16 unit: longer files cannot be within the
    // text cap, and are not decoded at all.
    if (bytes.size() > 3 * ActResult::maxTextLength)
        return std::nullopt;
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return utf8Lossy(bytes.sliced(3));
    if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF")) {
        QStringDecoder decoder(bytes[0] == '\xFF' ? QStringConverter::Utf16LE : QStringConverter::Utf16BE,
                               QStringConverter::Flag::Stateless);
        return decoder.decode(bytes.sliced(2));
    }
    if (bytes.contains('\0')) {
        if (auto text = unmarkedUtf16(bytes))
            return text;
    }
    if (auto text = utf8(bytes))
        return text;
    if (mostlyUtf8(bytes))
        return utf8Lossy(bytes);
    // Text that is no UTF-8 at all is Windows-1251, its one undefined byte (0x98) a replacement character:
    // the readable rest is worth more than an error.
    return windows1251Lossy(bytes);
}

QString TextDecoder::codePage(QByteArrayView bytes, int codePage)
{
    switch (codePage) {
    case 1251:
        return windows1251Lossy(bytes);
    case 65001:
        return utf8Lossy(bytes);
    case 932:
        return lossy(bytes, "Shift_JIS");
    case 936:
        return lossy(bytes, "GBK");
    case 949:
        return lossy(bytes, "windows-949");
    case 950:
        return lossy(bytes, "Big5");
    case 10000:
        return lossy(bytes, "macintosh");
    case 20866:
        return lossy(bytes, "KOI8-R");
    case 437:
    case 850:
    case 852:
    case 855:
    case 866:
        return lossy(bytes, QByteArray("IBM" + QByteArray::number(codePage)).constData());
    default:
        break;
    }
    if ((codePage >= 1250 && codePage <= 1258) || codePage == 874)
        return lossy(bytes, QByteArray("windows-" + QByteArray::number(codePage)).constData());
    return lossy(bytes, "windows-1252");
}

QString TextDecoder::named(QByteArrayView bytes, const QString &charset)
{
    const QString name = charset.trimmed().toLower();
    if (name.isEmpty() || name == u"utf-8" || name == u"utf8")
        return utf8Lossy(bytes);
    if (name.contains(u"1251"))
        return windows1251Lossy(bytes);
    QStringDecoder decoder(name.toLatin1().constData(), QStringConverter::Flag::Stateless);
    if (!decoder.isValid())
        return utf8Lossy(bytes);
    return decoder.decode(bytes);
}
