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

    // A plain-text file: UTF-8, else Windows-1251, else nothing.
    static std::optional<QString> plainText(QByteArrayView bytes);

    // A Windows code page number as RTF declares it (1251, 1252, 932, ...); unknown pages read as 1252.
    static QString codePage(QByteArrayView bytes, int codePage);
    // A charset name as HTTP or a web archive names it; an unknown or empty name reads as UTF-8.
    static QString named(QByteArrayView bytes, const QString &charset);
};
