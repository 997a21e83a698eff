#pragma once

#include "PatternCache.h"

#include <QList>
#include <QString>

#include <climits>
#include <memory>
#include <optional>
#include <vector>

#include <unicode/uversion.h>

U_NAMESPACE_BEGIN
class UnicodeSet;
U_NAMESPACE_END

// A backtracking matcher for the parser's long phrase patterns ("по иску X к Y о Z" and its kin) that gives
// the very match the regular-expression engine would give, without the engine's exponential cost.
//
// Those patterns chain several lazy ".{3,400}?" groups; on text where the phrase never ends (a court's list
// of cases, a hostile paste) the engine tries every split of every group and runs for minutes. Here the
// pattern is a small program explored in the same order as the engine explores it (greedy before shorter,
// lazy before longer, alternatives left to right), and a (step, position) that failed once is never explored
// again: the rest of a pattern without back-references matches or fails from a position regardless of how it
// got there. Cost is linear in the text times the repetition bounds.
//
// Every piece is case-insensitive, as the phrase patterns are. The deterministic opening of a pattern (the
// phrase's first words) and every look-around are left to the engine: the opening's matches give the starts,
// and each look-around is precomputed once per text as the set of positions where it holds.
class PhraseMatcher
{
public:
    struct Node;
    using Piece = std::shared_ptr<const Node>;
    static constexpr int unbounded = INT_MAX;

    // Literal text, compared by simple case folding, one code point at a time.
    static Piece text(const QString &literal);
    // min..max code points of an ICU set ("[\p{L}]", "[:,]"), closed over case; with a guard, each code point
    // must also start at a position where that look-around holds (or does not, when negated).
    static Piece chars(const QString &set, int min = 1, int max = 1, bool lazy = false, int guard = -1,
                       bool negateGuard = false);
    static Piece spaces(int min = 1);                      // \s+ or \s*, greedy
    static Piece dots(int min, int max, bool lazy = true); // .{min,max}? without line terminators
    static Piece seq(std::initializer_list<Piece> pieces);
    static Piece alt(std::initializer_list<Piece> pieces); // tried left to right
    static Piece optional(Piece piece);                    // greedy ?
    static Piece group(int number, Piece piece);           // capture group
    static Piece look(int id, bool negate = false);        // zero-width look-around

    // A zero-width engine pattern ("(?=...)") and an ICU set of the characters it can hold before, if any:
    // it is only tried there and at the last two positions of a text (where "$" may hold).
    struct Look
    {
        QString pattern;
        QString before;
    };

    // `opening`: an engine pattern whose matches are the starts (it must end where only one end is possible);
    // `rest`: what follows it; `groups`: capture groups of the whole pattern; `looks`: the look-arounds that
    // look() and guards refer to by index.
    PhraseMatcher(const QString &opening, Piece rest, int groups, QList<Look> looks);
    ~PhraseMatcher();
    PhraseMatcher(const PhraseMatcher &) = delete;
    PhraseMatcher &operator=(const PhraseMatcher &) = delete;

    // The leftmost match in the whole text, with the same groups and offsets as the engine's match.
    std::optional<RegexMatch> find(const QString &text) const;

    struct Instr;
    class Run;

private:
    struct CompiledLook
    {
        PatternCache::Pattern pattern;
        std::shared_ptr<icu::UnicodeSet> before;
    };

    // A set of characters a search may skip ahead to (or past); near the end of a text every position counts.
    struct Skip
    {
        std::shared_ptr<icu::UnicodeSet> set;
        bool nearEnd = false;
    };

    PatternCache::Pattern m_opening;
    QList<CompiledLook> m_looks;
    std::vector<Skip> m_skips;
    std::vector<Instr> m_program;
    int m_groups = 0;
    int m_branchPoints = 0;
};
