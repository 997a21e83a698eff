#pragma once

#include "Lang.h"

#include <QHash>
#include <QString>

// The built-in string table: key -> language code -> text.
namespace L10n {
using Table = QHash<QString, QHash<QString, QString>>;
const Table &table();
// Lookup in a given table and language: the language, then English, then Russian, then the key itself.
QString lookup(const Table &table, const QString &key, Lang lang);
// The same lookup in the built-in table, which it reads one language at a time.
QString text(const QString &key, Lang lang);
// Reads the built-in table now, on the calling thread (it is read once per process): a launch has it read
// while the toolkit connects to the display.
void preload();
// The form of a "|"-separated plural text for n in the given language, with "%d" replaced by n.
QString pluralForm(const QString &forms, qint64 n, Lang lang);
int pluralIndex(qint64 n, Lang lang);
} // namespace L10n

// The text of `key` in the current language. Placeholders ("%d", "%@") are left for the caller.
QString L(const QString &key);
QString Lplural(const QString &key, qint64 n);
