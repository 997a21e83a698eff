#pragma once

#include <QString>

// Lengths the reader compares against its thresholds are counted in user-perceived characters (grapheme
// clusters), so a letter with a combining accent or a flag counts once.
namespace GraphemeCount {
// The number of grapheme clusters in `text`, counting no further than `limit`.
qsizetype upTo(QStringView text, qsizetype limit);
// Whether `text`, with white space trimmed at both ends, has more than `n` grapheme clusters.
bool trimmedLongerThan(const QString &text, qsizetype n);
// The first `n` grapheme clusters of `text`.
QString prefix(const QString &text, qsizetype n);
} // namespace GraphemeCount
