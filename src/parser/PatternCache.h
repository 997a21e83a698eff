#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

#include <unicode/uversion.h>

U_NAMESPACE_BEGIN
class RegexPattern;
U_NAMESPACE_END

// A span of a searched text in UTF-16 units; a capture group that did not take part has no range.
struct TextRange
{
    qsizetype location = -1;
    qsizetype length = 0;

    bool isValid() const { return location >= 0; }
    qsizetype end() const { return location + length; }
    bool operator==(const TextRange &) const = default;
};

// One match: the whole match (group 0) and each capture group, in offsets of the whole searched text
// (a match found in a window still reports offsets of the text the window was cut from).
class RegexMatch
{
public:
    RegexMatch() = default;
    explicit RegexMatch(QList<TextRange> ranges) : m_ranges(std::move(ranges)) {}

    // Range of a group, or an invalid range when the group does not exist or did not take part.
    TextRange range(int group = 0) const;
    int groupCount() const { return m_ranges.isEmpty() ? 0 : int(m_ranges.size()) - 1; }
    qsizetype location() const { return range(0).location; }
    qsizetype length() const { return range(0).length; }
    qsizetype end() const { return range(0).end(); }
    // The text of a group in the text the match was found in; empty when the group has no range.
    QString captured(const QString &text, int group) const;

private:
    QList<TextRange> m_ranges;
};

// The process-wide cache of compiled ICU patterns shared by every thread, and the searches the parser runs
// with them. A compiled pattern is immutable; each search makes its own matcher, so any thread may search.
//
// Windows: a search over [from, to) sees only that window, so "^" and "$" anchor at its ends and look-around
// cannot see past them. Every single search is bounded by a step limit: unlucky text makes some patterns
// backtrack for minutes, and a search that hits the limit counts as no match.
class PatternCache
{
public:
    using Pattern = std::shared_ptr<const icu::RegexPattern>;

    // The compiled pattern for (pattern, ci); a pattern that does not compile gives never() and is listed
    // in badPatterns() each time it is asked for.
    static Pattern re(const QString &pattern, bool ci);
    // "(?!)": matches nothing.
    static Pattern never();
    static QStringList badPatterns();
    static qsizetype cacheSize();

    // Leftmost match in the window [start, end) with start = clamp(from), end = clamp(max(start, to));
    // an absent `to` is the end of the text. No match when max(from, 0) is not below end.
    static std::optional<RegexMatch> first(const QString &text, const Pattern &pattern, qsizetype from = 0,
                                           std::optional<qsizetype> to = std::nullopt);
    // Every non-overlapping match in the window, left to right.
    static QList<RegexMatch> all(const QString &text, const Pattern &pattern, qsizetype from = 0,
                                 std::optional<qsizetype> to = std::nullopt);
    // Every non-overlapping match of the whole text replaced by a template in which "$1", "$2" stand for
    // the groups and a backslash takes the next character literally.
    static QString replaceAll(const QString &text, const Pattern &pattern, const QString &replacement);

    // Engine steps one search may take before it gives up. A step is a fixed count of engine operations, so
    // results do not depend on the machine; 1000 steps is a fraction of a second. The longest single search
    // over a megabyte of real act text takes under 150 steps; runaway backtracking on a few kilobytes of
    // unlucky text takes tens of thousands.
    static constexpr int timeLimitSteps = 1000;
    // Searches given up so far in this process (time or backtracking-stack limit), for diagnosis.
    static qint64 abandonedSearches();

private:
    static QList<RegexMatch> search(const QString &text, const Pattern &pattern, qsizetype from,
                                    std::optional<qsizetype> to, bool firstOnly);
};
