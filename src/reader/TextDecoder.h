#pragma once

#include <QByteArrayView>
#include <QString>
#include <optional>

// Byte-to-text decoding for acts. The strict forms fail on any byte sequence the encoding does not define, so
// the caller can try the next encoding; the lossy forms never fail.
class TextDecoder
{
public:
    static std::optional<QString> utf8(QByteArrayView bytes);
    // Windows-1251 with 0x98, the one byte the code page leaves undefined, counted as invalid.
    static std::optional<QString> windows1251(QByteArrayView bytes);
    static QString utf8Lossy(QByteArrayView bytes);
    static QString windows1251Lossy(QByteArrayView bytes);

    // A plain-text file: a byte-order mark decides (UTF-8, UTF-16 LE or BE); else UTF-16 told by its zero
    // bytes; else UTF-8, with replacement characters when only a few bytes break it; else Windows-1251,
    // 0x98 read as a replacement character. Nothing only for a file far past the text cap.
    static std::optional<QString> plainText(QByteArrayView bytes);
    // UTF-16 without a byte-order mark: zero bytes (the high halves of spaces, digits, line breaks) all on
    // one side of each pair; nothing when the bytes do not look so or do not decode.
    static std::optional<QString> unmarkedUtf16(QByteArrayView bytes);
    // UTF-8 broken only here and there: far more well-formed multi-byte characters than bad bytes.
    static bool mostlyUtf8(QByteArrayView bytes);

    // A Windows code page number as RTF declares it (1251, 1252, 932, ...); unknown pages read as 1252.
    static QString codePage(QByteArrayView bytes, int codePage);
    // A charset name as HTTP or a web archive names it; an unknown or empty name reads as UTF-8.
    static QString named(QByteArrayView bytes, const QString &charset);
};
