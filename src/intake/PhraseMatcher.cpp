/*
 * Finds a phrase in a text by letting a regular expression locate its opening and matching the
 * rest with a small backtracking machine. The rest is described as a tree of pieces, which the
 * constructor flattens through emit() into a list of instructions. find() builds one Run for the
 * text and starts it at the end of each opening until one gets through to Match. Run works out all
 * look-arounds beforehand and remembers choices that failed, so no choice is explored twice at the
 * same position. That memo is sound because what follows an instruction depends only on the
 * position, never on the captures.
 */
#include "PhraseMatcher.h"

#include <unicode/regex.h>
#include <unicode/uchar.h>
#include <unicode/uniset.h>
#include <unicode/utf16.h>

// One piece of the phrase as the factory functions build it. The tree is only an input to emit();
// matching works on the instructions alone.
struct PhraseMatcher::Node
{
    enum Kind
    {
        Text,
        Chars,
        Seq,
        Alt,
        Optional,
        Group,
        Look
    } kind;
    QString value; // Text: the literal; Chars: the set
    int min = 1;
    int max = 1;
    bool lazy = false;
    // For Chars, -1 means that no guard applies.
    int number = -1; // Group: number; Look and Chars: look-around index
    bool negate = false;
    QList<Piece> children;
};

// One step of the flat program. An instruction goes on with the next one unless it is a jump, a
// second choice or the final Match, and targets are indexes into the program.
struct PhraseMatcher::Instr
{
    enum Op
    {
        Text,
        Chars,
        Look,
        Split,
        Jump,
        Save,
        Match
    } op;
    std::u32string folded;                // Text
    std::shared_ptr<icu::UnicodeSet> set; // Chars
    int min = 1;
    int max = 1;
    bool lazy = false;
    int look = -1; // Look, or the guard of Chars
    bool negate = false;
    int target = 0;  // Split: the second choice; Jump: where to; Save: the slot
    int branch = -1; // Chars with a choice and Split: row of the failure memo
    int gate = -1;   // the first instruction that must take something here (past saves and jumps)
};

namespace {

using Piece = PhraseMatcher::Piece;

std::shared_ptr<icu::UnicodeSet> makeSet(const QString &pattern)
{
    UErrorCode status = U_ZERO_ERROR;
    auto set = std::make_shared<icu::UnicodeSet>(
        icu::UnicodeString(reinterpret_cast<const char16_t *>(pattern.constData()), int32_t(pattern.size())),
        status);
    // A set that does not parse is a mistake in the program's own patterns, so it stops the
    // program instead of quietly matching nothing.
    if (U_FAILURE(status))
        qFatal("Bad character set in a phrase pattern: %s", qPrintable(pattern));
    // The engine closes every set over case in a case-insensitive pattern.
    set->closeOver(USET_CASE_INSENSITIVE);
    // Has to come after closeOver(), since a frozen set can no longer be changed.
    set->freeze();
    return set;
}

} // namespace

// ---- Pieces ----

Piece PhraseMatcher::text(const QString &literal)
{
    auto n = std::make_shared<Node>(Node{Node::Text, literal});
    return n;
}

// The guard is the index of a look-around that is checked before every code point taken, not only
// the first. With negateGuard the run therefore stops in front of the first place where the
// look-around holds.
Piece PhraseMatcher::chars(const QString &set, int min, int max, bool lazy, int guard, bool negateGuard)
{
    auto n = std::make_shared<Node>(Node{Node::Chars, set});
    n->min = min;
    n->max = max;
    n->lazy = lazy;
    n->number = guard;
    n->negate = negateGuard;
    return n;
}

Piece PhraseMatcher::spaces(int min)
{
    return chars(u"[\\p{WhiteSpace}]"_qs, min, unbounded);
}

Piece PhraseMatcher::dots(int min, int max, bool lazy)
{
    // What "." takes without the dot-all option: anything but a line terminator.
    return chars(u"[^\\u000A-\\u000D\\u0085\\u2028\\u2029]"_qs, min, max, lazy);
}

Piece PhraseMatcher::seq(std::initializer_list<Piece> pieces)
{
    auto n = std::make_shared<Node>(Node{Node::Seq, {}});
    n->children = pieces;
    return n;
}

Piece PhraseMatcher::alt(std::initializer_list<Piece> pieces)
{
    auto n = std::make_shared<Node>(Node{Node::Alt, {}});
    n->children = pieces;
    return n;
}

Piece PhraseMatcher::optional(Piece piece)
{
    auto n = std::make_shared<Node>(Node{Node::Optional, {}});
    n->children = {std::move(piece)};
    return n;
}

Piece PhraseMatcher::group(int number, Piece piece)
{
    auto n = std::make_shared<Node>(Node{Node::Group, {}});
    n->number = number;
    n->children = {std::move(piece)};
    return n;
}

Piece PhraseMatcher::look(int id, bool negate)
{
    auto n = std::make_shared<Node>(Node{Node::Look, {}});
    n->number = id;
    n->negate = negate;
    return n;
}

// ---- Compilation ----

namespace {

// Appends the code of a piece so that success falls through to whatever is emitted next. branches
// hands out the rows of the failure memo, one for each instruction that has a choice.
void emit(std::vector<PhraseMatcher::Instr> &out, const Piece &piece, int &branches)
{
    using Instr = PhraseMatcher::Instr;
    using Node = PhraseMatcher::Node;
    switch (piece->kind) {
    case Node::Text: {
        Instr in{Instr::Text};
        // Simple folding maps one code point to one code point, so run() can fold the text the
        // same way and compare step by step. mayStart() reads the first of them, so a literal must
        // not be empty.
        for (const char32_t c : piece->value.toUcs4())
            in.folded.push_back(char32_t(u_foldCase(UChar32(c), U_FOLD_CASE_DEFAULT)));
        out.push_back(std::move(in));
        break;
    }
    case Node::Chars: {
        Instr in{Instr::Chars};
        in.set = makeSet(piece->value);
        in.min = piece->min;
        in.max = piece->max;
        in.lazy = piece->lazy;
        in.look = piece->number;
        in.negate = piece->negate;
        // A fixed count leaves nothing to choose, so it needs no row in the memo.
        if (in.min != in.max)
            in.branch = branches++;
        out.push_back(std::move(in));
        break;
    }
    case Node::Seq:
        for (const Piece &child : piece->children)
            emit(out, child, branches);
        break;
    case Node::Alt: {
        // split(next, alternative) ... jump(end) for every choice but the last.
        std::vector<size_t> jumps;
        for (qsizetype i = 0; i < piece->children.size(); ++i) {
            const bool lastChoice = i + 1 == piece->children.size();
            size_t split = 0;
            if (!lastChoice) {
                // Kept as an index, because emitting the choice may reallocate the vector and
                // leave a reference dangling. Three choices of one instruction each give: 0 split
                // to 3, 1 first, 2 jump to 7, 3 split to 6, 4 second, 5 jump to 7, 6 third.
                split = out.size();
                Instr in{Instr::Split};
                in.branch = branches++;
                out.push_back(std::move(in));
            }
            emit(out, piece->children.at(i), branches);
            if (!lastChoice) {
                jumps.push_back(out.size());
                out.push_back(Instr{Instr::Jump});
                out[split].target = int(out.size());
            }
        }
        for (const size_t j : jumps)
            out[j].target = int(out.size());
        break;
    }
    // The piece is tried first and skipped only if the phrase cannot be completed with it.
    case Node::Optional: {
        const size_t split = out.size();
        Instr in{Instr::Split};
        in.branch = branches++;
        out.push_back(std::move(in));
        emit(out, piece->children.first(), branches);
        out[split].target = int(out.size());
        break;
    }
    // Group n records its start in slot 2n and its end in 2n + 1, so group 2 uses slots 4 and 5.
    // Slots 0 and 1 belong to the whole match, so numbers run from 1 to the group count given to
    // the constructor.
    case Node::Group: {
        Instr open{Instr::Save};
        open.target = 2 * piece->number;
        out.push_back(std::move(open));
        emit(out, piece->children.first(), branches);
        Instr close{Instr::Save};
        close.target = 2 * piece->number + 1;
        out.push_back(std::move(close));
        break;
    }
    case Node::Look: {
        Instr in{Instr::Look};
        in.look = piece->number;
        in.negate = piece->negate;
        out.push_back(std::move(in));
        break;
    }
    }
}

} // namespace

PhraseMatcher::PhraseMatcher(const QString &opening, Piece rest, int groups, QList<Look> looks)
    : m_opening(PatternCache::re(opening, true)), m_groups(groups)
{
    // The order matters: the position in this list is the id that look() and the guard of chars()
    // refer to. An empty before means that no position can be ruled out by its first character.
    for (const Look &l : looks)
        m_looks.append(CompiledLook{PatternCache::re(l.pattern, true),
                                    l.before.isEmpty() ? nullptr : makeSet(l.before)});
    emit(m_program, rest, m_branchPoints);
    m_program.push_back(Instr{Instr::Match});
    // Saves and jumps do not move the position, so the gate can be tested in place of the
    // instruction itself. The walk ends because jumps only lead forward and Match stands last.
    for (size_t pc = 0; pc < m_program.size(); ++pc) {
        size_t g = pc;
        while (m_program[g].op == Instr::Save || m_program[g].op == Instr::Jump)
            g = m_program[g].op == Instr::Save ? g + 1 : size_t(m_program[g].target);
        m_program[pc].gate = int(g);
    }
}

// Defined here, where Instr is complete, because destroying the program needs its full type.
PhraseMatcher::~PhraseMatcher() = default;

// ---- Matching ----

class PhraseMatcher::Run
{
public:
    // Keeps a reference to the program and a pointer into the text, so both must outlive the Run.
    // A stride of length + 1 gives the position behind the last character its own column.
    Run(const PhraseMatcher &m, const QString &text)
        : m_program(m.m_program), m_text(reinterpret_cast<const char16_t *>(text.constData())),
          m_length(text.size()), m_stride(m_length + 1), m_caps(size_t(2 * (m.m_groups + 1)), -1),
          m_failed(size_t(m.m_branchPoints) * size_t(m_stride), false)
    {
        for (const CompiledLook &l : m.m_looks)
            m_looks.push_back(positions(text, l));
    }

    // Clears the captures of the previous attempt but keeps the failure memo: a choice that failed
    // at a position fails there for any opening. The whole match begins at start, the opening's
    // own beginning, while the program goes on from at.
    bool from(qsizetype start, qsizetype at)
    {
        std::fill(m_caps.begin(), m_caps.end(), -1);
        m_caps[0] = start;
        return run(0, at);
    }

    RegexMatch match() const
    {
        QList<TextRange> ranges;
        // Slots 5 and 9 give location 5 and length 4. A group in a choice that was not taken still
        // has -1 and gets a default range, so the index in the list remains the group number.
        for (size_t g = 0; g + 1 < m_caps.size(); g += 2) {
            if (m_caps[g] < 0 || m_caps[g + 1] < 0)
                ranges.append(TextRange{});
            else
                ranges.append(TextRange{m_caps[g], m_caps[g + 1] - m_caps[g]});
        }
        return RegexMatch(std::move(ranges));
    }

private:
    // Where the look-around holds: tried with the engine at each position it can hold, seeing the whole text
    // around it (transparent bounds; "$" only at the true end).
    std::vector<bool> positions(const QString &text, const CompiledLook &look) const
    {
        std::vector<bool> holds(size_t(m_stride), false);
        if (!look.pattern)
            return holds;
        // A read-only alias of the text, not a copy.
        const icu::UnicodeString whole(false, m_text, int32_t(m_length));
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::RegexMatcher> matcher(look.pattern->matcher(whole, status));
        if (U_FAILURE(status) || !matcher)
            return holds;
        matcher->useTransparentBounds(true);
        matcher->useAnchoringBounds(false);
        matcher->setTimeLimit(PatternCache::timeLimitSteps, status);
        // The first-character test is left out for the last two characters and the end, where a
        // "$" can hold without taking one, even before a closing CR LF. In a text of length 10
        // these are positions 8, 9 and 10.
        for (qsizetype p = 0; p <= m_length; ++p) {
            if (look.before && p + 2 < m_length && !look.before->contains(text.at(p).unicode()))
                continue;
            // ICU calls do nothing once the status holds an error, so without the reset one
            // position that ran out of time would fail all later ones. Such a position itself
            // counts as not holding.
            status = U_ZERO_ERROR;
            matcher->region(p, m_length, status);
            if (U_SUCCESS(status) && matcher->lookingAt(status) && U_SUCCESS(status))
                holds[size_t(p)] = true;
        }
        return holds;
    }

    // Whether the instruction at pc can possibly go on at pos: a cheap test that spares most calls.
    bool mayStart(int pc, qsizetype pos) const
    {
        // A false answer must be certain, since repeat() then skips the position without calling
        // run(). For a literal only the first code point is compared; run() checks the rest.
        const Instr &in = m_program[size_t(m_program[size_t(pc)].gate)];
        switch (in.op) {
        case Instr::Text:
            if (pos >= m_length)
                return false;
            return char32_t(u_foldCase(UChar32(codePoint(pos)), U_FOLD_CASE_DEFAULT)) == in.folded.front();
        case Instr::Chars:
            // May take nothing at all, so the character here proves nothing.
            if (in.min == 0)
                return true;
            qsizetype next;
            return takes(in, pos, next);
        case Instr::Look:
            return m_looks[size_t(in.look)][size_t(pos)] != in.negate;
        // A split or the final match cannot be ruled out cheaply.
        default:
            return true;
        }
    }

    char32_t codePoint(qsizetype pos) const
    {
        qsizetype next;
        return at(pos, next);
    }

    // The code point at pos and where the next one starts; pos must be below the length.
    char32_t at(qsizetype pos, qsizetype &next) const
    {
        UChar32 c;
        int32_t i = int32_t(pos);
        // A surrogate pair counts as one code point and moves on by two units; an unpaired
        // surrogate is returned as it is.
        U16_NEXT(m_text, i, int32_t(m_length), c);
        next = i;
        return char32_t(c);
    }

    bool failedBefore(int branch, qsizetype pos) const
    {
        // One row for each branch, one column for each position: with a text of length 100, branch
        // 2 at position 7 is entry 2 * 101 + 7 = 209.
        return m_failed[size_t(branch) * size_t(m_stride) + size_t(pos)];
    }
    void markFailed(int branch, qsizetype pos)
    {
        m_failed[size_t(branch) * size_t(m_stride) + size_t(pos)] = true;
    }

    // True only if everything from pc to the end of the program matches from pos on, so a caller
    // that gets false can go straight to its next choice. Plain steps stay in the loop, while
    // choices and saves recurse. As pc only ever moves forward, the depth is limited by the length
    // of the program, not by that of the text.
    bool run(int pc, qsizetype pos)
    {
        for (;;) {
            const Instr &in = m_program[size_t(pc)];
            switch (in.op) {
            case Instr::Match:
                m_caps[1] = pos;
                return true;
            case Instr::Text:
                for (const char32_t want : in.folded) {
                    if (pos >= m_length)
                        return false;
                    qsizetype next;
                    const char32_t c = at(pos, next);
                    if (char32_t(u_foldCase(UChar32(c), U_FOLD_CASE_DEFAULT)) != want)
                        return false;
                    pos = next;
                }
                ++pc;
                break;
            case Instr::Look:
                // Holding and negated, or not holding and not negated: both mean that the
                // condition is not met.
                if (m_looks[size_t(in.look)][size_t(pos)] == in.negate)
                    return false;
                ++pc;
                break;
            case Instr::Jump:
                pc = in.target;
                break;
            case Instr::Save: {
                // The old value is put back when the rest fails, so an abandoned choice leaves no
                // capture behind.
                const qsizetype old = m_caps[size_t(in.target)];
                m_caps[size_t(in.target)] = pos;
                if (run(pc + 1, pos))
                    return true;
                m_caps[size_t(in.target)] = old;
                return false;
            }
            case Instr::Split:
                if (failedBefore(in.branch, pos))
                    return false;
                // The first choice has priority even if the second would match more text. The
                // failure is recorded only after both have been tried to the end.
                if (run(pc + 1, pos) || run(in.target, pos))
                    return true;
                markFailed(in.branch, pos);
                return false;
            case Instr::Chars:
                if (in.branch < 0) {
                    // Exactly min code points: no choice to remember.
                    for (int k = 0; k < in.min; ++k) {
                        // Passing pos twice is fine: the function takes the position by value and
                        // writes the new one through the reference.
                        if (!takes(in, pos, pos))
                            return false;
                    }
                    ++pc;
                    break;
                }
                if (failedBefore(in.branch, pos))
                    return false;
                if (repeat(in, pc, pos))
                    return true;
                markFailed(in.branch, pos);
                return false;
            }
        }
    }

    // Whether the set takes the code point at pos (and its guard holds there); moves pos past it.
    bool takes(const Instr &in, qsizetype pos, qsizetype &next) const
    {
        // At the end of the text next is left unset, so it may be read only after a true result.
        if (pos >= m_length)
            return false;
        if (in.look >= 0 && m_looks[size_t(in.look)][size_t(pos)] == in.negate)
            return false;
        // next is written even when the set refuses the code point, so a caller passing its own
        // position must not go on using it after a false result.
        return in.set->contains(UChar32(at(pos, next)));
    }

    // Tries the rest of the program after each permitted count and stops at the first that
    // succeeds. mayStart() comes first because it is much cheaper than a recursive call.
    bool repeat(const Instr &in, int pc, qsizetype pos)
    {
        if (in.lazy) {
            // Lazy: the rest is tried as soon as min code points are taken, and one more is taken
            // after each failure.
            int count = 0;
            for (;;) {
                if (count >= in.min && mayStart(pc + 1, pos) && run(pc + 1, pos))
                    return true;
                if (count >= in.max || !takes(in, pos, pos))
                    return false;
                ++count;
            }
        }
        // Greedy: take as many as possible, then give back one at a time.
        std::vector<qsizetype> ends{pos};
        // ends[k] is the position after k code points, stored because a code point may be one or
        // two units long. With min 1 and max 3 on three matching letters it holds 0, 1, 2, 3, and
        // the rest is tried at 3, 2 and 1. If fewer than min were taken, the loop below does not
        // run and the result is false.
        while (int(ends.size()) - 1 < in.max) {
            qsizetype next;
            if (!takes(in, ends.back(), next))
                break;
            ends.push_back(next);
        }
        for (qsizetype k = qsizetype(ends.size()) - 1; k >= in.min; --k) {
            if (mayStart(pc + 1, ends[size_t(k)]) && run(pc + 1, ends[size_t(k)]))
                return true;
        }
        return false;
    }

    const std::vector<Instr> &m_program;
    const char16_t *m_text;
    // The constructor derives the stride from the length, and the size of the memo from the
    // stride, so these members must stay in this order.
    qsizetype m_length;
    qsizetype m_stride;
    std::vector<qsizetype> m_caps;
    std::vector<bool> m_failed;
    std::vector<std::vector<bool>> m_looks;
};

std::optional<RegexMatch> PhraseMatcher::find(const QString &text) const
{
    // The rest has to begin exactly where an opening ends; the opening itself is not matched again
    // in a shorter or longer form. Without an opening the costly look-around tables are never
    // built.
    const QList<RegexMatch> starts = PatternCache::all(text, m_opening);
    if (starts.isEmpty())
        return std::nullopt;
    Run run(*this, text);
    for (const RegexMatch &s : starts) {
        if (run.from(s.location(), s.end()))
            return run.match();
    }
    return std::nullopt;
}
