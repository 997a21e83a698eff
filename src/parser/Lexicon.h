#pragma once

#include <QString>
#include <QStringList>

// Base forms of known Russian words from the system's Hunspell dictionary. The dictionary is found at run
// time; without it every look-up answers "unknown" and the callers fall back to their own ending rules.
// One shared instance behind a lock: look-ups are few per act, and a dictionary per thread would cost tens of
// megabytes each.
class Lexicon
{
public:
    enum class Kind
    {
        unknown,
        noun,
        adjective,
        other
    };

    struct Entry
    {
        QString base; // as the dictionary writes it (lower case except for names)
        Kind kind = Kind::unknown;
        bool feminine = false; // a noun declined as a feminine one
    };

    // Every reading of the word the dictionary knows; empty when the word or the dictionary is unknown.
    static QList<Entry> readings(const QString &word);
    static bool available();

    // Where the dictionary is looked for ("ru_RU.aff" and "ru_RU.dic"); an empty list restores the system
    // folders. Takes effect at once (the loaded dictionary is dropped).
    static void setFolders(const QStringList &folders);
};
