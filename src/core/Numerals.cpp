/*
 * Swaps ASCII digits for a language's own by adding each digit's value to the language's zero,
 * which comes from ICU. The zeros are looked up together on the first call and kept in a table
 * that later calls only read.
 */
#include "Numerals.h"

#include <unicode/locid.h>
#include <unicode/numsys.h>

#include <array>
#include <memory>
#include <mutex>

namespace Numerals {

QChar zero(Lang lang)
{
    // The digits ICU writes the language's dates with, asked once per language.
    static std::array<QChar, 16> zeros;
    static std::once_flag once;
    std::call_once(once, [] {
        for (Lang l : Langs::all()) {
            QChar z(u'0');
            UErrorCode status = U_ZERO_ERROR;
            const icu::Locale locale(Langs::localeIdentifier(l).toUtf8().constData());
            std::unique_ptr<icu::NumberingSystem> system(
                icu::NumberingSystem::createInstance(locale, status));
            // A language keeps '0' when ICU fails or its system lacks ten decimal digits of one
            // UTF-16 unit each, since digits() counts up from a single QChar.
            if (U_SUCCESS(status) && system && !system->isAlgorithmic() && system->getRadix() == 10) {
                const icu::UnicodeString description = system->getDescription();
                if (description.length() == 10)
                    z = QChar(description.charAt(0));
            }
            zeros.at(static_cast<size_t>(l)) = z;
        }
    });
    return zeros.at(static_cast<size_t>(lang));
}

QString digits(const QString &text, Lang lang)
{
    const QChar z = zero(lang);
    if (z == u'0')
        return text;
    QString out = text;
    // With the zero U+0660, '7' becomes U+0660 + 7 = U+0667.
    for (QChar &ch : out)
        if (ch >= u'0' && ch <= u'9')
            ch = QChar(char16_t(z.unicode() + (ch.unicode() - u'0')));
    return out;
}

QString number(qint64 n, Lang lang)
{
    return digits(QString::number(n), lang);
}

} // namespace Numerals
