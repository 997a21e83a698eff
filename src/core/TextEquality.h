#pragma once

#include <QString>

// Texts that differ only in Unicode composition (a precomposed "é" and "e" + combining accent) are the same
// text for records: a court site and the keyboard may well produce different forms of one name.
namespace TextEquality {
bool same(const QString &a, const QString &b);
size_t hash(const QString &s, size_t seed = 0);
} // namespace TextEquality
