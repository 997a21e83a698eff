#include "FuzzTargets.h"

#include "TextDecoder.h"

#include <QStringEncoder>

// Every decoder on the same bytes. A strict decode that succeeds must give the bytes back when encoded again:
// otherwise an act read as valid text lost or invented characters.
QString FuzzTargets::charsets(QByteArrayView input)
{
    // A leading byte-order mark is no text.
    const QByteArrayView withoutMark = input.startsWith("\xEF\xBB\xBF") ? input.sliced(3) : input;
    if (const auto text = TextDecoder::utf8(input); text && text->toUtf8() != withoutMark)
        return QStringLiteral("valid UTF-8 did not come back as the same bytes");
    if (const auto text = TextDecoder::windows1251(input)) {
        QStringEncoder encoder("windows-1251");
        const QByteArray again = encoder.encode(*text);
        if (encoder.hasError() || again != input)
            return QStringLiteral("valid Windows-1251 did not come back as the same bytes");
    }
    TextDecoder::utf8Lossy(input);
    TextDecoder::windows1251Lossy(input);
    TextDecoder::plainText(input);

    // The first two bytes pick a code page as RTF names it, the next one a charset as a web archive does.
    static const int pages[] = {1251, 65001, 932,  936,  949,  950,  10000, 20866, 437,  850, 852, 855,
                                866,  1250,  1252, 1253, 1254, 1255, 1256,  1257,  1258, 874, 0};
    static const QString names[] = {QString(),
                                    QStringLiteral("utf-8"),
                                    QStringLiteral("UTF8"),
                                    QStringLiteral("windows-1251"),
                                    QStringLiteral("koi8-r"),
                                    QStringLiteral("shift_jis"),
                                    QStringLiteral("utf-16"),
                                    QStringLiteral("iso-8859-5"),
                                    QStringLiteral(" x-unknown ")};
    const int page =
        input.size() > 1 ? pages[(quint8(input[0]) << 8 | quint8(input[1])) % std::size(pages)] : 1252;
    const QString name = input.size() > 2 ? names[quint8(input[2]) % std::size(names)] : QString();
    TextDecoder::codePage(input, page);
    TextDecoder::named(input, name);
    return {};
}
