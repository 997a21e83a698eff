#include "PatternCache.h"

#include <QHash>
#include <QMutex>
#include <QReadWriteLock>

#include <atomic>

#include <unicode/regex.h>
#include <unicode/unistr.h>

namespace {

// Patterns are a fixed set in practice; the bound only keeps a caller that builds patterns from data
// from growing the cache without end. Dropping everything costs a recompilation, nothing more.
constexpr qsizetype maxCachedPatterns = 1024;

struct Shared
{
    QReadWriteLock cacheLock;
    QHash<QString, PatternCache::Pattern> cache;
    QMutex badLock;
    QStringList bad;
    std::atomic<qint64> abandoned{0};
};

Shared &shared()
{
    static Shared s;
    return s;
}

PatternCache::Pattern compile(const QString &pattern, bool ci)
{
    UErrorCode status = U_ZERO_ERROR;
    UParseError parseError{};
    const icu::UnicodeString source(reinterpret_cast<const char16_t *>(pattern.constData()),
                                    int32_t(pattern.size()));
    std::unique_ptr<icu::RegexPattern> compiled(
        icu::RegexPattern::compile(source, ci ? UREGEX_CASE_INSENSITIVE : 0, parseError, status));
    if (U_FAILURE(status) || !compiled)
        return nullptr;
    return PatternCache::Pattern(compiled.release());
}

// Expands "$n" and "\c" in a replacement template against one match.
void appendExpanded(QString &out, const QString &text, const RegexMatch &m, const QString &tmpl)
{
    for (qsizetype i = 0; i < tmpl.size(); ++i) {
        const QChar c = tmpl.at(i);
        if (c == u'\\' && i + 1 < tmpl.size()) {
            out += tmpl.at(++i);
        } else if (c == u'$' && i + 1 < tmpl.size() && tmpl.at(i + 1).isDigit() &&
                   tmpl.at(i + 1).unicode() < 0x80) {
            // Take as many digits as still name an existing group, as the engine's own templates do.
            int group = tmpl.at(i + 1).unicode() - u'0';
            i += 1;
            while (i + 1 < tmpl.size() && tmpl.at(i + 1).unicode() >= u'0' &&
                   tmpl.at(i + 1).unicode() <= u'9') {
                const int longer = group * 10 + (tmpl.at(i + 1).unicode() - u'0');
                if (longer > m.groupCount())
                    break;
                group = longer;
                ++i;
            }
            out += m.captured(text, group);
        } else {
            out += c;
        }
    }
}

} // namespace

TextRange RegexMatch::range(int group) const
{
    if (group < 0 || group >= m_ranges.size())
        return {};
    return m_ranges.at(group);
}

QString RegexMatch::captured(const QString &text, int group) const
{
    const TextRange r = range(group);
    if (!r.isValid())
        return {};
    return text.mid(r.location, r.length);
}

PatternCache::Pattern PatternCache::never()
{
    static const Pattern nothing = [] {
        Pattern p = compile(QStringLiteral("(?!)"), false);
        if (!p)
            qFatal("The never-matching pattern does not compile");
        return p;
    }();
    return nothing;
}

PatternCache::Pattern PatternCache::re(const QString &pattern, bool ci)
{
    const QString key = (ci ? QStringLiteral("1|") : QStringLiteral("0|")) + pattern;
    Shared &s = shared();
    {
        QReadLocker lock(&s.cacheLock);
        const auto it = s.cache.constFind(key);
        if (it != s.cache.cend())
            return it.value();
    }
    Pattern compiled = compile(pattern, ci);
    if (!compiled) {
        QMutexLocker lock(&s.badLock);
        s.bad.append(pattern);
        return never();
    }
    QWriteLocker lock(&s.cacheLock);
    // Another thread may have compiled the same key meanwhile; either copy will do, keep the first.
    const auto it = s.cache.constFind(key);
    if (it != s.cache.cend())
        return it.value();
    if (s.cache.size() >= maxCachedPatterns)
        s.cache.clear();
    s.cache.insert(key, compiled);
    return compiled;
}

QStringList PatternCache::badPatterns()
{
    Shared &s = shared();
    QMutexLocker lock(&s.badLock);
    return s.bad;
}

qsizetype PatternCache::cacheSize()
{
    Shared &s = shared();
    QReadLocker lock(&s.cacheLock);
    return s.cache.size();
}

qint64 PatternCache::abandonedSearches()
{
    return shared().abandoned.load();
}

QList<RegexMatch> PatternCache::search(const QString &text, const Pattern &pattern, qsizetype from,
                                       std::optional<qsizetype> to, bool firstOnly)
{
    QList<RegexMatch> found;
    const qsizetype length = text.size();
    const qsizetype start = std::min(length, std::max<qsizetype>(from, 0));
    const qsizetype end = std::min(length, std::max(start, to.value_or(length)));
    if (!pattern || std::max<qsizetype>(from, 0) >= end)
        return found;

    // The engine would let look-behind see before a region's start, so the window is searched as a text
    // of its own: a read-only alias of just those units, no copy.
    const icu::UnicodeString window(false, reinterpret_cast<const char16_t *>(text.constData() + start),
                                    int32_t(end - start));
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::RegexMatcher> matcher(pattern->matcher(window, status));
    if (U_FAILURE(status) || !matcher)
        return found;
    matcher->setTimeLimit(timeLimitSteps, status);

    const int groups = matcher->groupCount();
    int64_t at = 0;
    const int64_t windowLength = end - start;
    while (at <= windowLength) {
        status = U_ZERO_ERROR;
        // find(at) restarts the matcher, so the step limit applies to each search on its own rather than
        // to the whole enumeration; look-behind still sees the window before `at`.
        if (!matcher->find(at, status) || U_FAILURE(status)) {
            if (U_FAILURE(status))
                shared().abandoned.fetch_add(1);
            break;
        }
        QList<TextRange> ranges;
        ranges.reserve(groups + 1);
        for (int g = 0; g <= groups; ++g) {
            UErrorCode gs = U_ZERO_ERROR;
            const int32_t b = matcher->start(g, gs);
            const int32_t e = matcher->end(g, gs);
            if (U_FAILURE(gs) || b < 0)
                ranges.append(TextRange{});
            else
                ranges.append(TextRange{start + b, qsizetype(e - b)});
        }
        const TextRange whole = ranges.at(0);
        found.append(RegexMatch(std::move(ranges)));
        if (firstOnly)
            break;
        at = whole.end() - start;
        if (whole.length == 0) {
            // Step over an empty match, and over a whole surrogate pair.
            if (at < windowLength && QChar::isHighSurrogate(text.at(start + at).unicode()) &&
                at + 1 < windowLength && QChar::isLowSurrogate(text.at(start + at + 1).unicode()))
                at += 2;
            else
                at += 1;
        }
    }
    return found;
}

std::optional<RegexMatch> PatternCache::first(const QString &text, const Pattern &pattern, qsizetype from,
                                              std::optional<qsizetype> to)
{
    QList<RegexMatch> found = search(text, pattern, from, to, true);
    if (found.isEmpty())
        return std::nullopt;
    return found.takeFirst();
}

QList<RegexMatch> PatternCache::all(const QString &text, const Pattern &pattern, qsizetype from,
                                    std::optional<qsizetype> to)
{
    return search(text, pattern, from, to, false);
}

QString PatternCache::replaceAll(const QString &text, const Pattern &pattern, const QString &replacement)
{
    const QList<RegexMatch> matches = all(text, pattern);
    if (matches.isEmpty())
        return text;
    QString out;
    out.reserve(text.size());
    qsizetype copied = 0;
    for (const RegexMatch &m : matches) {
        out += QStringView(text).mid(copied, m.location() - copied);
        appendExpanded(out, text, m, replacement);
        copied = m.end();
    }
    out += QStringView(text).mid(copied);
    return out;
}
