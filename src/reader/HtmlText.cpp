/*
 * Turns HTML into plain lines of text. Byte input is decoded first, by a declared encoding or one
 * found near the start of the page; a scanner then walks the string once from left to right, its
 * methods sharing one read position and one output buffer. White space is held back as a flag
 * until visible text follows, tags are skipped or turned into line ends and spaces, and entities
 * are decoded on the way. Searches for closing tags are remembered between calls, which is correct
 * only because the read position never moves back.
 */
#include "HtmlText.h"

#include "ActResult.h"
#include "TextDecoder.h"

#include <QHash>
#include <algorithm>
#include <array>
#include <string_view>

using namespace Qt::Literals::StringLiterals;

namespace {

// Counted in bytes, not characters: how much of the page is searched for an encoding name.
constexpr qsizetype headLength = 4000;

// U+00A0 is not in this set, so a literal no-break space reaches the output as an ordinary
// character and never collapses.
bool isHtmlSpace(QChar c)
{
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\f';
}

bool isAsciiLetter(QChar c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

// The colon keeps a prefixed tag whole: "<o:p>" is read as "o:p" and does not end a line as "p"
// would. Digits are needed for h1 to h6.
bool isNameChar(QChar c)
{
    return isAsciiLetter(c) || (c >= u'0' && c <= u'9') || c == u'-' || c == u':' || c == u'_';
}

// Elements whose content is never shown; an unclosed one runs to the end of the page, as in a browser.
bool isHidden(QStringView name)
{
    for (const char16_t *hidden : {u"script", u"style", u"noscript", u"title", u"template", u"iframe",
                                   u"noembed", u"noframes", u"textarea", u"xmp"}) {
        if (name == QStringView(hidden))
            return true;
    }
    return false;
}

// Elements that stand on lines of their own, sorted for a binary search.
bool isBlock(QStringView name)
{
    static constexpr std::array<std::u16string_view, 42> blocks = {
        u"address",  u"article",    u"aside",   u"blockquote", u"body",   u"caption", u"center",
        u"dd",       u"details",    u"dialog",  u"dir",        u"div",    u"dl",      u"dt",
        u"fieldset", u"figcaption", u"figure",  u"footer",     u"form",   u"h1",      u"h2",
        u"h3",       u"h4",         u"h5",      u"h6",         u"header", u"hgroup",  u"hr",
        u"html",     u"legend",     u"li",      u"main",       u"menu",   u"nav",     u"ol",
        u"p",        u"pre",        u"section", u"summary",    u"table",  u"tr",      u"ul"};
    // Guards the order the binary search depends on. The array size must change with the list:
    // with too few names the spare slots are empty strings at the end, which breaks the order and
    // stops the build.
    static_assert(std::is_sorted(blocks.begin(), blocks.end()));
    const std::u16string_view key(name.utf16(), size_t(name.size()));
    return std::binary_search(blocks.begin(), blocks.end(), key);
}

// Windows-1252 for numeric references 0x80..0x9F, as browsers read them.
constexpr std::array<char16_t, 32> cp1252Controls = {
    0x20AC, 0xFFFD, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0xFFFD, 0x017D, 0xFFFD, 0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0xFFFD, 0x017E, 0x0178};

// Keys are case-sensitive and stand without "&" and ";". An entity missing here stays in the text
// as it was written, and one mapped to an empty string disappears.
const QHash<QString, QString> &namedEntities()
{
    static const QHash<QString, QString> table = {
        {u"nbsp"_s, u" "_s},       {u"amp"_s, u"&"_s},         {u"lt"_s, u"<"_s},
        {u"gt"_s, u">"_s},         {u"quot"_s, u"\""_s},       {u"apos"_s, u"'"_s},
        {u"laquo"_s, u"\u00AB"_s}, {u"raquo"_s, u"\u00BB"_s},  {u"ndash"_s, u"\u2013"_s},
        {u"mdash"_s, u"\u2014"_s}, {u"minus"_s, u"\u2212"_s},  {u"hellip"_s, u"\u2026"_s},
        {u"bdquo"_s, u"\u201E"_s}, {u"ldquo"_s, u"\u201C"_s},  {u"rdquo"_s, u"\u201D"_s},
        {u"sbquo"_s, u"\u201A"_s}, {u"lsquo"_s, u"\u2018"_s},  {u"rsquo"_s, u"\u2019"_s},
        {u"copy"_s, u"\u00A9"_s},  {u"reg"_s, u"\u00AE"_s},    {u"sect"_s, u"\u00A7"_s},
        {u"para"_s, u"\u00B6"_s},  {u"deg"_s, u"\u00B0"_s},    {u"plusmn"_s, u"\u00B1"_s},
        {u"times"_s, u"\u00D7"_s}, {u"middot"_s, u"\u00B7"_s}, {u"bull"_s, u"\u2022"_s},
        {u"euro"_s, u"\u20AC"_s},  {u"shy"_s, QString()},      {u"ensp"_s, u"\u2002"_s},
        {u"emsp"_s, u"\u2003"_s},  {u"thinsp"_s, u"\u2009"_s}, {u"zwnj"_s, u"\u200C"_s},
        {u"zwj"_s, u"\u200D"_s},   {u"numero"_s, u"\u2116"_s}, {u"trade"_s, u"\u2122"_s}};
    return table;
}

// A case-insensitive search that remembers its last answer: the scanner only ever asks from later
// positions, so every character is looked at once per needle however often the page repeats an element.
class Finder
{
public:
    // With anywhere the needle matches as it stands, as for "-->"; wholeName also requires the tag
    // name to end right after it.
    enum class Match
    {
        anywhere,
        wholeName
    };

    explicit Finder(const QString &needle, Match match = Match::anywhere) : m_needle(needle), m_match(match)
    {
    }

    qsizetype from(QStringView text, qsizetype pos)
    {
        // The old answer holds if the match still lies at or after pos, or if an earlier search
        // already reached the end without one. A caller that went back to a smaller pos could be
        // given a match that skips a nearer one.
        if (m_found >= pos || (m_found == -1 && m_searchedFrom >= 0 && m_searchedFrom <= pos))
            return m_found;
        m_searchedFrom = pos;
        m_found = text.indexOf(m_needle, pos, Qt::CaseInsensitive);
        // A tag name ends the needle only where the name itself ends: "</head" is no end of "<header>".
        while (m_found >= 0 && m_match == Match::wholeName && !endsName(text, m_found + m_needle.size()))
            m_found = text.indexOf(m_needle, m_found + 1, Qt::CaseInsensitive);
        return m_found;
    }

private:
    static bool endsName(QStringView text, qsizetype at)
    {
        return at >= text.size() || text[at] == u'>' || text[at] == u'/' || isHtmlSpace(text[at]);
    }

    QString m_needle;
    Match m_match;
    // -2 means that no search has run yet, which keeps the first call from taking the -1 shortcut.
    qsizetype m_found = -2; // -1: not after m_searchedFrom
    qsizetype m_searchedFrom = -1;
};

// Holds a view of the page, not a copy, so the string must outlive the scanner. Position and
// output are never reset, so one object serves one run.
class Scanner
{
public:
    Scanner(QStringView html, qsizetype limit) : m_s(html), m_limit(limit) {}

    QString run()
    {
        const qsizetype n = m_s.size();
        // Every branch must move m_pos forward or the loop would not end; markup() and entity()
        // fall back on character(), which consumes one character, when "<" or "&" turns out to be
        // plain text.
        while (m_pos < n && m_out.size() <= m_limit) {
            const QChar c = m_s[m_pos];
            if (c == u'<')
                markup();
            else if (c == u'&')
                entity();
            else
                character(c);
        }
        // A single step can add several characters, such as a held-back space and a surrogate
        // pair, so the overshoot is cut back here.
        if (m_out.size() > m_limit)
            m_out.truncate(m_limit + 1);
        trimLineEnd();
        return m_out;
    }

private:
    void character(QChar c)
    {
        ++m_pos;
        if (m_preDepth > 0) {
            // Inside preformatted text both "\r\n" and a lone "\r" become one "\n", so the output
            // has a single kind of line end.
            if (c == u'\r') {
                if (m_pos < m_s.size() && m_s[m_pos] == u'\n')
                    ++m_pos;
                c = u'\n';
            }
            flushSpace();
            m_out += c;
            return;
        }
        if (isHtmlSpace(c)) {
            m_pendingSpace = true;
            return;
        }
        flushSpace();
        m_out += c;
    }

    void text(QStringView s)
    {
        if (s.isEmpty())
            return;
        flushSpace();
        m_out += s;
    }

    // Writes the held-back space just before visible text. At the start of the output, after a
    // line end or after another space it is dropped: "a <b> b</b>" gives "a b", with one space.
    void flushSpace()
    {
        if (m_pendingSpace && !m_out.isEmpty() && !m_out.endsWith(u'\n') && !m_out.endsWith(u' '))
            m_out += u' ';
        m_pendingSpace = false;
    }

    void trimLineEnd()
    {
        while (m_out.endsWith(u' ') || m_out.endsWith(u'\t'))
            m_out.chop(1);
    }

    // Ends the line unless it is empty: blank lines between blocks carry nothing for the parser.
    void lineBreak()
    {
        m_pendingSpace = false;
        trimLineEnd();
        if (!m_out.isEmpty() && !m_out.endsWith(u'\n'))
            m_out += u'\n';
    }

    // Past the closing tag the finder looks for, or to the end of the page when there is none.
    void skipTo(Finder &finder, qsizetype needleLength)
    {
        const qsizetype at = finder.from(m_s, m_pos);
        if (at < 0) {
            m_pos = m_s.size();
            return;
        }
        // The search for ">" starts behind the needle, so a closing tag with white space in it,
        // such as "</script >", is passed whole.
        const qsizetype end = m_s.indexOf(u'>', at + needleLength);
        m_pos = end < 0 ? m_s.size() : end + 1;
    }

    // Past the rest of a tag from m_pos: attributes, with '>' inside quotes not ending it.
    void skipTagRest()
    {
        const qsizetype n = m_s.size();
        QChar quote;
        while (m_pos < n) {
            // m_pos is already one past c, so the checks below find the character before the quote
            // at m_pos - 2. In title="a>b" the quote follows "=", so the ">" inside the value does
            // not end the tag.
            const QChar c = m_s[m_pos++];
            if (!quote.isNull()) {
                if (c == quote)
                    quote = QChar();
            } else if (c == u'"' || c == u'\'') {
                // Only a quote that opens an attribute value counts; a stray one inside a name does not.
                if (m_pos >= 2 && (m_s[m_pos - 2] == u'=' || isHtmlSpace(m_s[m_pos - 2])))
                    quote = c;
            } else if (c == u'>') {
                return;
            }
        }
    }

    void markup()
    {
        const qsizetype n = m_s.size();
        const qsizetype next = m_pos + 1;
        if (next >= n) {
            character(u'<');
            return;
        }
        const QChar c = m_s[next];
        if (c == u'!') {
            // The search for the end starts behind "<!--", and a comment that is never closed
            // takes the rest of the page with it. Other "<!" constructs, such as a doctype, end at
            // the first ">".
            if (m_s.sliced(next).startsWith(u"!--")) {
                const qsizetype end = m_commentEnd.from(m_s, next + 3);
                m_pos = end < 0 ? n : end + 3;
            } else {
                const qsizetype end = m_s.indexOf(u'>', next);
                m_pos = end < 0 ? n : end + 1;
            }
            return;
        }
        if (c == u'?') {
            const qsizetype end = m_s.indexOf(u'>', next);
            m_pos = end < 0 ? n : end + 1;
            return;
        }
        const bool closing = c == u'/';
        const qsizetype nameStart = closing ? next + 1 : next;
        // Without a letter here it is no tag: in "5 < 6" the sign is kept as text and scanning
        // goes on with the next character.
        if (nameStart >= n || !isAsciiLetter(m_s[nameStart])) {
            character(u'<');
            return;
        }
        qsizetype nameEnd = nameStart;
        // The cap of 32 must match the buffer below. The remainder of a longer name is passed over
        // by skipTagRest().
        while (nameEnd < n && isNameChar(m_s[nameEnd]) && nameEnd - nameStart < 32)
            ++nameEnd;
        // Lower-cased into a buffer of its own: one allocation per tag would be most of the cost.
        char16_t buffer[32];
        qsizetype length = 0;
        for (qsizetype i = nameStart; i < nameEnd; ++i) {
            const char16_t c = m_s[i].unicode();
            buffer[length++] = c >= u'A' && c <= u'Z' ? char16_t(c + (u'a' - u'A')) : c;
        }
        // The view points into the local buffer and is valid only during this call; whoever keeps
        // the name has to copy it, as closer() does for its key.
        const QStringView name(buffer, length);
        m_pos = nameEnd;
        skipTagRest();
        if (closing)
            endTag(name);
        else
            startTag(name);
    }

    // One finder per element name, since each remembers the answer for a single needle. The
    // reference points into the hash and may dangle after another insertion, so it is used at once
    // and not stored.
    Finder &closer(QStringView name)
    {
        const QString key = name.toString();
        auto it = m_closers.find(key);
        if (it == m_closers.end())
            it = m_closers.emplace(key, Finder(u"</"_s + key, Finder::Match::wholeName));
        return *it;
    }

    void startTag(QStringView name)
    {
        if (name == u"head") {
            // The head ends where it is closed or where the body starts; a page that does neither shows
            // what follows.
            const qsizetype close = m_headEnd.from(m_s, m_pos);
            const qsizetype body = m_bodyStart.from(m_s, m_pos);
            if (close >= 0 && (body < 0 || close < body))
                skipTo(m_headEnd, 6);
            else if (body >= 0)
                m_pos = body;
            return;
        }
        if (isHidden(name)) {
            skipTo(closer(name), name.size() + 2);
            return;
        }
        if (name == u"br") {
            lineBreak();
            return;
        }
        // Cells are parted by a space and only the row ends the line:
        // "<tr><td>A</td><td>B</td></tr>" comes out as "A B" on one line.
        if (name == u"td" || name == u"th") {
            m_pendingSpace = true;
            return;
        }
        // These leave no text, space or break, so a word split by <wbr> comes out in one piece.
        if (name == u"img" || name == u"input" || name == u"wbr")
            return;
        if (name == u"pre" || name == u"listing" || name == u"plaintext") {
            lineBreak();
            ++m_preDepth;
            // A line break just after the opening tag belongs to the markup.
            if (m_pos < m_s.size() && m_s[m_pos] == u'\n')
                ++m_pos;
            else if (m_pos + 1 < m_s.size() && m_s[m_pos] == u'\r' && m_s[m_pos + 1] == u'\n')
                m_pos += 2;
            return;
        }
        if (isBlock(name))
            lineBreak();
    }

    void endTag(QStringView name)
    {
        if (name == u"pre" || name == u"listing" || name == u"plaintext") {
            // A closing tag without an opening one must not take the depth below zero, or the next
            // <pre> would not count as preformatted.
            m_preDepth = std::max(0, m_preDepth - 1);
            lineBreak();
            return;
        }
        if (name == u"td" || name == u"th") {
            m_pendingSpace = true;
            return;
        }
        if (name == u"br") {
            lineBreak(); // browsers take </br> for <br>
            return;
        }
        if (isBlock(name))
            lineBreak();
    }

    // Numeric references may lack the final ";", named ones may not. Decoded text goes straight to
    // the output and is not scanned again, so "&lt;b&gt;" shows as "<b>" and does not become a
    // tag.
    void entity()
    {
        const qsizetype n = m_s.size();
        qsizetype p = m_pos + 1;
        if (p < n && m_s[p] == u'#') {
            ++p;
            const bool hex = p < n && (m_s[p] == u'x' || m_s[p] == u'X');
            if (hex)
                ++p;
            const qsizetype digitsStart = p;
            char32_t value = 0;
            while (p < n) {
                const int digit = digitValue(m_s[p], hex);
                if (digit < 0)
                    break;
                // Growth stops once the value is past the last code point, so a long row of digits
                // cannot wrap round to a valid character; the remaining digits are still consumed.
                if (value <= 0x10FFFF)
                    value = value * (hex ? 16 : 10) + char32_t(digit);
                ++p;
            }
            if (p == digitsStart) {
                character(u'&');
                return;
            }
            if (p < n && m_s[p] == u';')
                ++p;
            m_pos = p;
            appendCodePoint(value);
            return;
        }
        qsizetype end = p;
        // Limits the look-ahead after a bare "&" to ten characters, so text full of ampersands
        // stays cheap to scan.
        while (end < n && end - p < 10 && (isAsciiLetter(m_s[end]) || (m_s[end] >= u'0' && m_s[end] <= u'9')))
            ++end;
        if (end < n && m_s[end] == u';' && end > p) {
            const auto it = namedEntities().constFind(m_s.sliced(p, end - p).toString());
            if (it != namedEntities().constEnd()) {
                m_pos = end + 1;
                text(*it);
                return;
            }
        }
        character(u'&');
    }

    static int digitValue(QChar c, bool hex)
    {
        if (c >= u'0' && c <= u'9')
            return c.unicode() - u'0';
        if (hex && c >= u'a' && c <= u'f')
            return c.unicode() - u'a' + 10;
        if (hex && c >= u'A' && c <= u'F')
            return c.unicode() - u'A' + 10;
        return -1;
    }

    void appendCodePoint(char32_t value)
    {
        // For example "&#150;" is 0x96, entry 22 of the table, and becomes the en dash U+2013.
        if (value >= 0x80 && value <= 0x9F)
            value = cp1252Controls[value - 0x80];
        if (value == 0xA0) {
            text(u" "_s); // a space that does not collapse, as the named form
            return;
        }
        // Zero, lone surrogates and values past U+10FFFF are not characters that text can hold, so
        // each shows as the replacement character.
        if (value == 0 || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
            value = QChar::ReplacementCharacter;
        if (value < 0x80 && isHtmlSpace(QChar(char16_t(value)))) {
            if (m_preDepth > 0)
                text(u"\n");
            else
                m_pendingSpace = true;
            return;
        }
        // Code points above U+FFFF need two QChars, which fromUcs4 produces.
        const char32_t units[1] = {value};
        text(QString::fromUcs4(units, 1));
    }

    QStringView m_s;
    qsizetype m_limit;
    qsizetype m_pos = 0;
    QString m_out;
    bool m_pendingSpace = false;
    // A depth and not a flag, so that closing an inner <pre> leaves the outer one in force.
    int m_preDepth = 0;
    Finder m_commentEnd{u"-->"_s};
    Finder m_headEnd{u"</head"_s, Finder::Match::wholeName};
    Finder m_bodyStart{u"<body"_s, Finder::Match::wholeName};
    QHash<QString, Finder> m_closers;
};

} // namespace

QString HtmlText::extract(QStringView html, qsizetype limit)
{
    return Scanner(html, limit).run();
}

QString HtmlText::chooseEncoding(const QByteArray &bytes, const QString &encodingName)
{
    // Lossy decoding is enough here: the encoding names looked for are ASCII and survive it
    // whatever the page is written in.
    const QString head =
        TextDecoder::utf8Lossy(QByteArrayView(bytes).first(std::min(bytes.size(), headLength))).toLower();
    // The page's own head comes before the name passed in: one that mentions windows-1251 is read
    // that way even if encodingName says "utf-8".
    if (head.contains(u"windows-1251") || head.contains(u"cp1251") ||
        encodingName.toLower().contains(u"1251"))
        return QStringLiteral("windows-1251");
    return QStringLiteral("utf-8");
}

QString HtmlText::strip(const QByteArray &bytes, const QString &encodingName)
{
    std::optional<QString> decoded;
    if (chooseEncoding(bytes, encodingName) == u"windows-1251")
        decoded = TextDecoder::windows1251(bytes);
    else
        decoded = TextDecoder::utf8(bytes);
    // If the chosen decoder gives no result, the page is still read, as UTF-8 with losses, so the
    // caller gets text and not an error.
    const QString page = decoded ? *decoded : TextDecoder::utf8Lossy(bytes);
    return extract(page, ActResult::maxTextLength);
}

QString HtmlText::render(const QString &html)
{
    return extract(html, ActResult::maxTextLength);
}

// Unlike strip(), the declared name wins over whatever the head of the page mentions, and the
// result is still HTML, with its markup in place.
QString HtmlText::decodeDocument(const QByteArray &bytes, const QString &encodingName)
{
    // A declared encoding is what the page was shown in; only a page without one is sniffed.
    if (!encodingName.trimmed().isEmpty())
        return TextDecoder::named(bytes, encodingName);
    if (chooseEncoding(bytes, QString()) == u"windows-1251")
        return TextDecoder::windows1251Lossy(bytes);
    return TextDecoder::utf8Lossy(bytes);
}
