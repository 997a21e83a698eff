/*
 * Compares and hashes strings by their NFC form, so U+00E9 equals "e" followed by U+0301.
 */
#include "TextEquality.h"

#include <QHash>

namespace {
bool isAscii(const QString &s)
{
    for (QChar c : s)
        if (c.unicode() >= 0x80)
            return false;
    return true;
}
} // namespace

namespace TextEquality {

bool same(const QString &a, const QString &b)
{
    if (a == b)
        return true;
    // NFC leaves ASCII unchanged; one ASCII side is not enough, since U+212A normalizes to "K".
    if (isAscii(a) && isAscii(b))
        return false;
    return a.normalized(QString::NormalizationForm_C) == b.normalized(QString::NormalizationForm_C);
}

size_t hash(const QString &s, size_t seed)
{
    // Strings that same() finds equal must hash alike.
    return isAscii(s) ? qHash(s, seed) : qHash(s.normalized(QString::NormalizationForm_C), seed);
}

} // namespace TextEquality
