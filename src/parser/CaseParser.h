#pragma once

#include "ParsedAct.h"
#include "PatternCache.h"

#include <QDateTime>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTime>

#include <optional>

// Reads the plain text of one Russian or Armenian court act into a ParsedAct by regular expressions and small
// word tables. Stateless apart from the shared pattern cache: safe to call from several threads at once, and
// it never fails; whatever it cannot recognise stays empty.
//
// Every extractor searches `flat` (the normalised text with line breaks folded into spaces) and, for
// headings, `lines` (the normalised lines, trimmed, empties dropped). Positions and windows are UTF-16
// offsets.
namespace CaseParser {

// The parser reads at most this many UTF-16 units of an act and marks the result `cut` when there was more:
// a long decision is some 100,000, the longest verdicts a few times that; beyond it a hostile file would only
// cost time.
inline constexpr qsizetype maxCharacters = 1'000'000;

// A text longer than the two together is read at its head and its tail only: the heading, the parties and the
// claim open an act, the operative part with the next hearing closes it, and the reasons between (the bulk of
// a long judgment) name no field. Every act of ordinary length is read whole.
inline constexpr qsizetype headCharacters = 60'000;
inline constexpr qsizetype tailCharacters = 40'000;

ParsedAct parse(const QString &text);
// Does ahead of the first parse what it would do first: compiles the patterns an ordinary act meets and loads
// the dictionary. For a worker thread while the user is still choosing an act.
void warmUp();
// What parse() reads of a text within maxCharacters: all of it, or its head and tail joined by a line break,
// each cut at a line end (else at a space) so no line is read in part.
QString headAndTail(QStringView text);

// Text forms of one act.
QString normalize(const QString &text);
QString flatten(const QString &normalized);
QStringList splitLines(const QString &normalized);

// ---- Pattern layer (ICU syntax; only the case-insensitive option is ever set) ----
using Pattern = PatternCache::Pattern;
Pattern re(const QString &pattern, bool ci = false);
QStringList badPatterns();
// Leftmost match in [from, to) of text; the window is the whole input for anchors and look-around.
std::optional<RegexMatch> first(const QString &text, const QString &pattern, bool ci = false,
                                qsizetype from = 0, std::optional<qsizetype> to = std::nullopt);
std::optional<RegexMatch> first(const QString &text, const Pattern &pattern, qsizetype from = 0,
                                std::optional<qsizetype> to = std::nullopt);
QList<RegexMatch> all(const QString &text, const QString &pattern, bool ci = false, qsizetype from = 0,
                      std::optional<qsizetype> to = std::nullopt);
std::optional<RegexMatch> last(const QString &text, const QString &pattern, bool ci = false);
// Whether the pattern matches anywhere in [from, to).
bool matches(const QString &text, const QString &pattern, bool ci = false, qsizetype from = 0,
             std::optional<qsizetype> to = std::nullopt);
// All matches replaced by a template with "$1", "$2" for the groups.
QString replaceAll(const QString &text, const QString &pattern, const QString &replacement, bool ci = false);
// Text of a capture group; empty when there is no match, no such group or the group did not take part.
QString grp(const QString &text, const std::optional<RegexMatch> &match, int group);
QString grp(const QString &text, const RegexMatch &match, int group);

// ---- Shared text operations ----
QString clean(const QString &text, int max = 240);
// More than four in five letters are capitals: a heading set in capitals.
bool mostlyCapitals(const QString &text);
QString properCase(const QString &text);
// First character upper-cased, the rest unchanged.
QString capitalized(const QString &text);
// User-perceived characters (grapheme clusters).
qsizetype characters(const QString &text);

// ---- Case number and court ----
QString caseNumber(const QString &flat);
QString court(const QStringList &lines, const QString &flat);
QString courtNominative(const QString &name);

// ---- Act kind and judge ----
QString actType(const QString &flat);
QString judge(const QString &flat);
QString fixInitials(const QString &name);
QString nominative(const QString &name);

// ---- Dates, hearing, room, postponement ----
struct FoundDate
{
    qsizetype pos = 0; // start of the whole date match in flat
    qsizetype end = 0; // pos + length
    QDateTime date;    // midnight of that day, or that day at the time found
    bool hasTime = false;
};
QList<FoundDate> findDates(const QString &flat);
int monthNum(const QString &word);
std::optional<QTime> time(qsizetype after, qsizetype before, const QString &text);
bool excluded(const QString &text, const FoundDate &date);
void hearing(const QString &flat, ParsedAct &result);
QString room(const QString &text, qsizetype around);
bool isPostponement(const QString &flat);

// ---- Parties ----
void parties(const QString &flat, const QStringList &lines, ParsedAct &result);
QString hyNominative(const QString &name);
// The grammatical case a sentence puts a party in: "по иску X" genitive, "к Y" dative.
enum class GramCase
{
    nominative,
    genitive,
    dative
};
// A party named in the sentence's case, in the nominative: the names of people (surname, given name,
// patronymic; initials and placeholders stay) and the head of an organisation's phrase (its legal-form
// noun with the words that agree with it). Names in quotes and abbreviations stay as printed.
QString partyNominative(const QString &party, GramCase sentenceCase);

// ---- Case-number key and field completeness (used by the act review) ----
QString normNumber(const QString &number);
QSet<QString> tokens(const QString &text);
double similarity(const QString &a, const QString &b);
bool moreComplete(const QString &oldValue, const QString &newValue);

} // namespace CaseParser
