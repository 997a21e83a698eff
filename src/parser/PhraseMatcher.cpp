#include "PhraseMatcher.h"

#include <algorithm>

#include <unicode/regex.h>
#include <unicode/uchar.h>
#include <unicode/uniset.h>
#include <unicode/utf16.h>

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
    int number = -1; // Group: number; Look and Chars: look-around index
    bool negate = false;
    QList<Piece> children;
};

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
    int entry = -1;  // skip set: this instruction can only go on where the text holds one of its characters
    int stop = -1;   // lazy Chars without a guard: skip set of its own characters
};

namespace {

using Piece = PhraseMatcher::Piece;

std::shared_ptr<icu::UnicodeSet> makeSet(const QString &pattern)
{
    UErrorCode status = U_ZERO_ERROR;
    auto set = std::make_shared<icu::UnicodeSet>(
        icu::UnicodeString(reinterpret_cast<const char16_t *>(pattern.constData()), int32_t(pattern.size())),
        status);
    if (U_FAILURE(status))
        qFatal("Bad character set in a phrase pattern: %s", qPrintable(pattern));
    // The engine closes every set over case in a case-insensitive pattern. Only single characters are ever
    // asked for, and a set without strings answers from a quick table once frozen.
    set->closeOver(USET_CASE_INSENSITIVE);
    set->removeAllStrings();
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

void emit(std::vector<PhraseMatcher::Instr> &out, const Piece &piece, int &branches)
{
    using Instr = PhraseMatcher::Instr;
    using Node = PhraseMatcher::Node;
    switch (piece->kind) {
    case Node::Text: {
        Instr in{Instr::Text};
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
    case Node::Optional: {
        const size_t split = out.size();
        Instr in{Instr::Split};
        in.branch = branches++;
        out.push_back(std::move(in));
        emit(out, piece->children.first(), branches);
        out[split].target = int(out.size());
        break;
    }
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
    for (const Look &l : looks)
        m_looks.append(CompiledLook{PatternCache::re(l.pattern, true),
                                    l.before.isEmpty() ? nullptr : makeSet(l.before)});
    emit(m_program, rest, m_branchPoints);
    m_program.push_back(Instr{Instr::Match});
    const auto skipOf = [this](std::shared_ptr<icu::UnicodeSet> set, bool nearEnd) {
        for (size_t i = 0; i < m_skips.size(); ++i) {
            if (m_skips[i].nearEnd == nearEnd && *m_skips[i].set == *set)
                return int(i);
        }
        m_skips.push_back(Skip{std::move(set), nearEnd});
        return int(m_skips.size()) - 1;
    };
    for (size_t pc = 0; pc < m_program.size(); ++pc) {
        size_t g = pc;
        while (m_program[g].op == Instr::Save || m_program[g].op == Instr::Jump)
            g = m_program[g].op == Instr::Save ? g + 1 : size_t(m_program[g].target);
        Instr &in = m_program[pc];
        in.gate = int(g);
        const Instr &gate = m_program[g];
        if (gate.op == Instr::Text) {
            auto first = std::make_shared<icu::UnicodeSet>();
            first->add(UChar32(gate.folded.front()));
            first->closeOver(USET_CASE_INSENSITIVE);
            first->removeAllStrings();
            first->freeze();
            in.entry = skipOf(std::move(first), false);
        } else if (gate.op == Instr::Chars && gate.min > 0) {
            in.entry = skipOf(gate.set, false);
        } else if (gate.op == Instr::Look && !gate.negate && m_looks.at(gate.look).before) {
            in.entry = skipOf(m_looks.at(gate.look).before, true);
        }
        if (in.op == Instr::Chars && in.lazy && in.look < 0)
            in.stop = skipOf(in.set, false);
    }
}

PhraseMatcher::~PhraseMatcher() = default;

// ---- Matching ----

class PhraseMatcher::Run
{
public:
    Run(const PhraseMatcher &m, const QString &text)
        : m_matcher(m), m_program(m.m_program), m_text(reinterpret_cast<const char16_t *>(text.constData())),
          m_length(text.size()), m_stride(m_length + 1), m_whole(false, m_text, int32_t(m_length)),
          m_caps(size_t(2 * (m.m_groups + 1)), -1),
          m_failed(size_t(m.m_branchPoints) * size_t(m_stride), false)
    {
        for (const CompiledLook &l : m.m_looks)
            m_looks.push_back(LookState{&l, nullptr, {}});
        m_hasSurrogates =
            std::any_of(m_text, m_text + m_length, [](char16_t c) { return U16_IS_SURROGATE(c); });
        m_members.resize(m.m_skips.size());
    }

    bool from(qsizetype start, qsizetype at)
    {
        std::fill(m_caps.begin(), m_caps.end(), -1);
        m_caps[0] = start;
        return run(0, at);
    }

    RegexMatch match() const
    {
        QList<TextRange> ranges;
        for (size_t g = 0; g + 1 < m_caps.size(); g += 2) {
            if (m_caps[g] < 0 || m_caps[g + 1] < 0)
                ranges.append(TextRange{});
            else
                ranges.append(TextRange{m_caps[g], m_caps[g + 1] - m_caps[g]});
        }
        return RegexMatch(std::move(ranges));
    }

private:
    // Whether the look-around holds at pos, asked of the engine the first time and remembered: it sees the
    // whole text around pos (transparent bounds; "$" only at the true end). Only positions the search reaches
    // are asked, so a long act with one phrase in it costs one phrase's worth.
    bool holds(int look, qsizetype pos)
    {
        LookState &l = m_looks[size_t(look)];
        if (l.known.empty())
            l.known.assign(size_t(m_stride), -1);
        int8_t &known = l.known[size_t(pos)];
        if (known >= 0)
            return known == 1;
        known = 0;
        if (l.look->before && pos + 2 < m_length && !l.look->before->contains(m_text[pos]))
            return false;
        UErrorCode status = U_ZERO_ERROR;
        if (!l.matcher) {
            if (!l.look->pattern)
                return false;
            l.matcher.reset(l.look->pattern->matcher(m_whole, status));
            if (U_FAILURE(status) || !l.matcher) {
                l.matcher.reset();
                return false;
            }
            l.matcher->useTransparentBounds(true);
            l.matcher->useAnchoringBounds(false);
            l.matcher->setTimeLimit(PatternCache::timeLimitSteps, status);
        }
        status = U_ZERO_ERROR;
        l.matcher->region(pos, m_length, status);
        if (U_SUCCESS(status) && l.matcher->lookingAt(status) && U_SUCCESS(status))
            known = 1;
        return known == 1;
    }

    // Whether the instruction at pc can possibly go on at pos: a cheap test that spares most calls.
    bool mayStart(int pc, qsizetype pos)
    {
        const Instr &in = m_program[size_t(m_program[size_t(pc)].gate)];
        switch (in.op) {
        case Instr::Text:
            if (pos >= m_length)
                return false;
            return char32_t(u_foldCase(UChar32(codePoint(pos)), U_FOLD_CASE_DEFAULT)) == in.folded.front();
        case Instr::Chars:
            if (in.min == 0)
                return true;
            qsizetype next;
            return takes(in, pos, next);
        case Instr::Look:
            return holds(in.look, pos) != in.negate;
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
        U16_NEXT(m_text, i, int32_t(m_length), c);
        next = i;
        return char32_t(c);
    }

    bool failedBefore(int branch, qsizetype pos) const
    {
        return m_failed[size_t(branch) * size_t(m_stride) + size_t(pos)];
    }
    void markFailed(int branch, qsizetype pos)
    {
        m_failed[size_t(branch) * size_t(m_stride) + size_t(pos)] = true;
    }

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
                if (holds(in.look, pos) == in.negate)
                    return false;
                ++pc;
                break;
            case Instr::Jump:
                pc = in.target;
                break;
            case Instr::Save: {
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
                if (run(pc + 1, pos) || run(in.target, pos))
                    return true;
                markFailed(in.branch, pos);
                return false;
            case Instr::Chars:
                if (in.branch < 0) {
                    // Exactly min code points: no choice to remember.
                    for (int k = 0; k < in.min; ++k) {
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
    bool takes(const Instr &in, qsizetype pos, qsizetype &next)
    {
        if (pos >= m_length)
            return false;
        if (in.look >= 0 && holds(in.look, pos) == in.negate)
            return false;
        return in.set->contains(UChar32(at(pos, next)));
    }

    // Whether the character at j is in the skip set (near the end of a text every position is, for a set that
    // says so); asked once per position. Texts without surrogates only: one unit, one character.
    bool member(int skip, qsizetype j)
    {
        std::vector<int8_t> &known = m_members[size_t(skip)];
        if (known.empty())
            known.assign(size_t(m_stride), -1);
        int8_t &k = known[size_t(j)];
        if (k < 0) {
            const Skip &s = m_matcher.m_skips[size_t(skip)];
            k = (s.nearEnd && j + 2 >= m_length) || (j < m_length && s.set->contains(m_text[j])) ? 1 : 0;
        }
        return k == 1;
    }

    bool repeat(const Instr &in, int pc, qsizetype pos)
    {
        if (in.lazy && in.stop >= 0 && !m_hasSurrogates) {
            // The same order as one character at a time, jumping straight to the positions where what follows
            // can start.
            const qsizetype bound = m_length - pos > in.max ? pos + in.max : m_length;
            qsizetype last = pos;
            while (last < bound && member(in.stop, last))
                ++last;
            if (last - pos < in.min)
                return false;
            const int entry = m_program[size_t(pc) + 1].entry;
            for (qsizetype p = pos + in.min; p <= last; ++p) {
                if (entry >= 0 && !member(entry, p))
                    continue;
                if (mayStart(pc + 1, p) && run(pc + 1, p))
                    return true;
            }
            return false;
        }
        if (in.lazy) {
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

    struct LookState
    {
        const CompiledLook *look;
        std::unique_ptr<icu::RegexMatcher> matcher;
        std::vector<int8_t> known; // -1 not asked yet, 0 no, 1 yes
    };

    const PhraseMatcher &m_matcher;
    const std::vector<Instr> &m_program;
    const char16_t *m_text;
    qsizetype m_length;
    qsizetype m_stride;
    icu::UnicodeString m_whole; // read-only alias of the text for the engine
    std::vector<qsizetype> m_caps;
    std::vector<bool> m_failed;
    std::vector<LookState> m_looks;
    bool m_hasSurrogates = false;
    std::vector<std::vector<int8_t>> m_members; // per skip set: -1 not asked yet, 0 no, 1 yes
};

std::optional<RegexMatch> PhraseMatcher::find(const QString &text) const
{
    // The first phrase usually completes: look for the others only when it does not.
    const std::optional<RegexMatch> opening = PatternCache::first(text, m_opening);
    if (!opening)
        return std::nullopt;
    Run run(*this, text);
    if (run.from(opening->location(), opening->end()))
        return run.match();
    for (const RegexMatch &s : PatternCache::all(text, m_opening, opening->end())) {
        if (run.from(s.location(), s.end()))
            return run.match();
    }
    return std::nullopt;
}
