#pragma once

#include "Lang.h"

#include <QString>

// Numbers in the digits the interface language writes its dates with (Arabic-Indic in Arabic, Latin in the
// others), so that a count beside a date never mixes two digit systems.
namespace Numerals {
// A plain integer, without group separators ("%lld").
QString number(qint64 n, Lang lang = Langs::current());
// `text` with its ASCII digits written in the language's digits; everything else unchanged.
QString digits(const QString &text, Lang lang = Langs::current());
// The language's zero digit.
QChar zero(Lang lang);
} // namespace Numerals
