/*
 * Turns RTF bytes into plain text in a single pass. After a check of the opening characters, the
 * parser walks the input, pushing the current group's settings at "{" and restoring them at "}",
 * while control words change those settings or add text. Text goes to one of four strings
 * (headers, body, footers, notes), joined at the end. Characters written as 8-bit bytes wait in a
 * shared buffer until their code page is needed, so the buffer has to be flushed before the font
 * or destination changes or other text is added. A result longer than the text cap becomes a
 * failure.
 */
#include "RtfReader.h"

#include "TextDecoder.h"

#include <QHash>
#include <optional>
#include <vector>

namespace {

// The first four values each have an output string in Parser. The last two produce no text, and
// fontTable also makes apply() read font definitions instead of formatting.
enum class Destination
{
    body,
    header,
    footer,
    note,
    skip,
    fontTable
};

// Tested before text is written, because Parser::out() falls back to the body string for the other
// destinations.
bool isText(Destination d)
{
    return d == Destination::body || d == Destination::header || d == Destination::footer ||
           d == Destination::note;
}

// Settings that end with their group: copied to the stack at "{" and put back at "}". What must
// outlive a group, such as the font table, is kept in Parser instead.
struct GroupState
{
    Destination destination = Destination::body;
    int skipAfterUnicode = 1; // \ucN
    // -1 until a \f is read; codePage() then uses the document's default font.
    int font = -1;
    bool starred = false;                       // "\*" opened this group: an unknown destination is skipped
    Destination beforeStar = Destination::skip; // what the group held before the star
};

// Windows code page of an RTF \fcharset value; 0 (ANSI) and 1 (default) mean the document's own.
int codePageOfCharset(int charset, int documentCodePage)
{
    // The document's page is taken as it stands when \fcharset is read. After \ansicpg1251,
    // charset 0 gives 1251, while charset 238 gives 1250 whatever the document declares.
    switch (charset) {
    case 0:
    case 1:
        return documentCodePage;
    case 2:
        return 1252;
    case 77:
        return 10000;
    case 128:
        return 932;
    case 129:
        return 949;
    case 134:
        return 936;
    case 136:
        return 950;
    case 161:
        return 1253;
    case 162:
        return 1254;
    case 163:
        return 1258;
    case 177:
        return 1255;
    case 178:
        return 1256;
    case 186:
        return 1257;
    case 204:
        return 1251;
    case 222:
        return 874;
    case 238:
        return 1250;
    case 255:
        return 437;
    default:
        return documentCodePage;
    }
}

// Left, right and first-page variants share one string, so their texts follow each other in file
// order. An empty result means the word opens no text destination.
std::optional<Destination> textDestination(QByteArrayView word)
{
    if (word == "header" || word == "headerl" || word == "headerr" || word == "headerf")
        return Destination::header;
    if (word == "footer" || word == "footerl" || word == "footerr" || word == "footerf")
        return Destination::footer;
    if (word == "footnote")
        return Destination::note;
    return std::nullopt;
}

// Whole-word, case-sensitive match. A destination that is neither listed here nor starred keeps
// its text in the enclosing destination.
bool isSkippedDestination(QByteArrayView word)
{
    static const QByteArrayView skipped[] = {"colortbl",
                                             "stylesheet",
                                             "info",
                                             "pict",
                                             "fldinst",
                                             "objdata",
                                             "datastore",
                                             "themedata",
                                             "latentstyles",
                                             "listtable",
                                             "listoverridetable",
                                             "rsidtbl",
                                             "xmlnstbl",
                                             "revtbl",
                                             "filetbl",
                                             "generator",
                                             "nonshppict",
                                             "bkmkstart",
                                             "bkmkend",
                                             "annotation",
                                             "atnid",
                                             "atnauthor",
                                             "xe",
                                             "tc",
                                             "template",
                                             "userprops",
                                             "docvar",
                                             "pgdsctbl",
                                             "mmathPr",
                                             "colorschememapping",
                                             "private"};
    for (const QByteArrayView s : skipped) {
        if (word == s)
            return true;
    }
    return false;
}

// Serves one run() only: the strings and settings are not reset, and the bytes are held by
// reference, so they must outlive the parser.
class Parser
{
public:
    explicit Parser(const QByteArray &bytes) : m_bytes(bytes) {}

    // Page headers, the body, page footers and notes, in that order; nothing past the text cap.
    std::optional<QString> run()
    {
        std::vector<GroupState> stack;
        GroupState state;
        qsizetype pos = 0;
        const qsizetype size = m_bytes.size();
        bool started = false;
        while (pos < size) {
            const char c = m_bytes[pos];
            if (c == '{') {
                // The waiting bytes were written under the outer group's font, so they are decoded
                // before the inner group can change it.
                flushBytes(state);
                stack.push_back(state);
                // The star belongs to the group it was read in; an inherited one would let a
                // nested group use an outdated beforeStar.
                state.starred = false;
                // Fallback characters do not reach across a brace, so a count left over must not
                // eat text of the next group.
                m_skipChars = 0;
                started = true;
                ++pos;
            } else if (c == '}') {
                flushBytes(state);
                m_skipChars = 0;
                ++pos;
                // A closing brace without an open group ends the reading; the text gathered so far
                // is kept.
                if (stack.empty())
                    break;
                // Needs both states, so it runs before the closing one is overwritten, and after
                // the flush so that it sees the real end of the text.
                endLine(state, stack.back());
                state = stack.back();
                stack.pop_back();
                if (stack.empty() && started)
                    break; // the document group is closed; anything after it is not RTF
            } else if (c == '\\') {
                pos = controlWord(pos + 1, state);
            } else if (c == '\r' || c == '\n') {
                // Raw line breaks are only layout of the RTF source. They neither flush the buffer
                // nor count as fallback, so a double-byte character written across two lines stays
                // whole.
                ++pos;
            } else {
                if (consumeSkipped()) {
                    ++pos;
                    continue;
                }
                if (isText(state.destination)) {
                    const auto b = static_cast<unsigned char>(c);
                    // A high byte may be half of a double-byte character, so it waits for its
                    // neighbours; an ASCII character ends the run.
                    if (b >= 0x80) {
                        m_pendingBytes.append(c);
                    } else {
                        flushBytes(state);
                        out(state) += QLatin1Char(c);
                    }
                }
                ++pos;
            }
            // Checked as the text grows rather than at the end, which bounds memory. A text of
            // exactly the cap still passes.
            if (m_text.size() + m_headers.size() + m_footers.size() + m_notes.size() >
                ActResult::maxTextLength)
                return std::nullopt;
        }
        // Input that stops in the middle of a group still gives up its last bytes.
        flushBytes(state);
        return m_headers + m_text + m_footers + m_notes;
    }

private:
    QString &out(const GroupState &state)
    {
        switch (state.destination) {
        case Destination::header:
            return m_headers;
        case Destination::footer:
            return m_footers;
        case Destination::note:
            return m_notes;
        default:
            return m_text;
        }
    }

    // A header, footer or note ends its last line when its group closes, so the next one starts afresh.
    void endLine(const GroupState &closing, const GroupState &enclosing)
    {
        // A group nested in a note has the same destination and adds no break: {\footnote a{\b
        // b}c} in the body gives "abc" and one line break, added when the outer group closes.
        if (closing.destination == enclosing.destination || closing.destination == Destination::body ||
            !isText(closing.destination))
            return;
        QString &text = out(closing);
        if (!text.isEmpty() && !text.endsWith(u'\n'))
            text += u'\n';
    }

    bool consumeSkipped()
    {
        if (m_skipChars <= 0)
            return false;
        --m_skipChars;
        return true;
    }

    int codePage(const GroupState &state) const
    {
        // Font -1 is never a key in the table, so without a font, or with one that declared no
        // charset, the document's own page applies.
        const int font = state.font >= 0 ? state.font : m_defaultFont;
        return m_fontCodePages.value(font, m_documentCodePage);
    }

    // Decodes the waiting run with the font in force, so callers must flush before they change the
    // font or destination in `state`.
    void flushBytes(const GroupState &state)
    {
        if (m_pendingBytes.isEmpty())
            return;
        out(state) += TextDecoder::codePage(m_pendingBytes, codePage(state));
        m_pendingBytes.clear();
    }

    void append(const GroupState &state, QStringView s)
    {
        if (!isText(state.destination))
            return;
        // Earlier bytes go out first, or they would land after `s`.
        flushBytes(state);
        out(state) += s;
    }

    static int hexValue(char c)
    {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        if (c >= 'A' && c <= 'F')
            return c - 'A' + 10;
        return -1;
    }

    // Reads the control word or symbol after a backslash at `pos`; returns the position after it.
    qsizetype controlWord(qsizetype pos, GroupState &state)
    {
        const qsizetype size = m_bytes.size();
        if (pos >= size)
            return pos;
        const char first = m_bytes[pos];
        const bool isLetter = (first >= 'a' && first <= 'z') || (first >= 'A' && first <= 'Z');
        if (!isLetter)
            return controlSymbol(pos, state);

        const qsizetype wordStart = pos;
        while (pos < size &&
               ((m_bytes[pos] >= 'a' && m_bytes[pos] <= 'z') || (m_bytes[pos] >= 'A' && m_bytes[pos] <= 'Z')))
            ++pos;
        const QByteArrayView word = QByteArrayView(m_bytes).sliced(wordStart, pos - wordStart);
        bool hasParam = false;
        bool negative = false;
        qint64 param = 0;
        if (pos < size && m_bytes[pos] == '-') {
            negative = true;
            ++pos;
        }
        while (pos < size && m_bytes[pos] >= '0' && m_bytes[pos] <= '9') {
            // Further digits are read but ignored, so the value stays at or below 999999999 and
            // fits the int that apply() takes.
            if (param < 100000000)
                param = param * 10 + (m_bytes[pos] - '0');
            hasParam = true;
            ++pos;
        }
        if (negative)
            param = -param;
        // One space belongs to the control word as its delimiter; a second one is text.
        if (pos < size && m_bytes[pos] == ' ')
            ++pos;

        // Handled ahead of the fallback count, because the data must be stepped over in either
        // case or its bytes would be parsed as braces and control words. A length past the end
        // stops at the end.
        if (word == "bin") {
            // Raw binary data of the given length follows; it is never text.
            flushBytes(state);
            const qint64 length = hasParam && param > 0 ? param : 0;
            return std::min<qint64>(size, pos + length);
        }
        if (consumeSkipped())
            return pos;
        apply(word, hasParam, int(param), state);
        return pos;
    }

    qsizetype controlSymbol(qsizetype pos, GroupState &state)
    {
        const char symbol = m_bytes[pos];
        if (symbol == '\'') {
            const qsizetype size = m_bytes.size();
            const int hi = pos + 1 < size ? hexValue(m_bytes[pos + 1]) : -1;
            const int lo = pos + 2 < size ? hexValue(m_bytes[pos + 2]) : -1;
            // Without two hex digits only the quote is dropped, and what follows is read as
            // ordinary input.
            if (hi < 0 || lo < 0)
                return pos + 1;
            // The fallback count comes first so that it goes down in skipped groups too. As for
            // the value, \'e0 gives 14 * 16 + 0 = 224.
            if (!consumeSkipped() && isText(state.destination))
                m_pendingBytes.append(char(hi * 16 + lo));
            return pos + 3;
        }
        if (consumeSkipped())
            return pos + 1;
        switch (symbol) {
        case '*':
            // The group is skipped until a later word proves it to be known. The old destination
            // is remembered so that apply() can tell a starred note in the text from one inside a
            // skipped group.
            state.starred = true;
            state.beforeStar = state.destination;
            state.destination = Destination::skip;
            break;
        case '\\':
        case '{':
        case '}':
            append(state, QString(QLatin1Char(symbol)));
            break;
        case '~':
            append(state, u"\u00A0");
            break;
        case '_':
            append(state, u"-");
            break;
        // A backslash before a raw line break means the same as \par.
        case '\n':
        case '\r':
            append(state, u"\n");
            break;
        default: // "\-" optional hyphen, "\:" and "\|" index marks
            break;
        }
        return pos + 1;
    }

    void apply(QByteArrayView word, bool hasParam, int param, GroupState &state)
    {
        // Comes first because \f defines a font here instead of selecting one. \f1\fcharset204
        // maps font 1 to 1251, and a later \cpg for the same font replaces that entry.
        if (state.destination == Destination::fontTable) {
            if (word == "f" && hasParam)
                m_fontBeingDefined = param;
            else if (word == "fcharset" && hasParam && m_fontBeingDefined >= 0)
                m_fontCodePages.insert(m_fontBeingDefined, codePageOfCharset(param, m_documentCodePage));
            else if (word == "cpg" && hasParam && m_fontBeingDefined >= 0)
                m_fontCodePages.insert(m_fontBeingDefined, param);
            return;
        }
        if (word == "fonttbl") {
            flushBytes(state);
            state.destination = Destination::fontTable;
            return;
        }
        // A skipped group stays skipped whatever it holds; a starred note in the text is still a note.
        const bool inText = isText(state.destination) || (state.starred && isText(state.beforeStar));
        if (const std::optional<Destination> to = textDestination(word); to && inText) {
            flushBytes(state);
            state.destination = *to;
            return;
        }
        if (isSkippedDestination(word)) {
            flushBytes(state);
            state.destination = Destination::skip;
            return;
        }
        // The settings from here on are taken in skipped groups as well; only append() looks at
        // the destination.
        if (word == "ansicpg" && hasParam) {
            m_documentCodePage = param;
        } else if (word == "mac") {
            m_documentCodePage = 10000;
        } else if (word == "pc") {
            m_documentCodePage = 437;
        } else if (word == "pca") {
            m_documentCodePage = 850;
        } else if (word == "deff" && hasParam) {
            m_defaultFont = param;
        } else if (word == "f" && hasParam) {
            // Repeating the current font does not flush, which would split a double-byte character
            // whose halves each carry their own \f.
            if (state.font != param)
                flushBytes(state);
            state.font = param;
        } else if (word == "uc" && hasParam) {
            state.skipAfterUnicode = std::max(0, param);
        } else if (word == "u" && hasParam) {
            const int unit = param < 0 ? param + 65536 : param;
            if (unit >= 0 && unit <= 0xFFFF)
                append(state, QString(QChar(char16_t(unit))));
            // Set even when nothing was appended, since the fallback follows the word regardless.
            m_skipChars = state.skipAfterUnicode;
        } else if (word == "par" || word == "line" || word == "sect" || word == "page" || word == "cell" ||
                   word == "nestcell") {
            // Table cells end a line too, so each cell's text stands on its own line.
            append(state, u"\n");
        } else if (word == "tab") {
            append(state, u"\t");
        } else if (word == "emdash") {
            append(state, u"\u2014");
        } else if (word == "endash") {
            append(state, u"\u2013");
        } else if (word == "lquote") {
            append(state, u"\u2018");
        } else if (word == "rquote") {
            append(state, u"\u2019");
        } else if (word == "ldblquote") {
            append(state, u"\u201C");
        } else if (word == "rdblquote") {
            append(state, u"\u201D");
        } else if (word == "bullet") {
            append(state, u"\u2022");
        } else if (word == "emspace" || word == "enspace" || word == "qmspace") {
            append(state, u" ");
        }
    }

    const QByteArray &m_bytes;
    QString m_text;
    QString m_headers;
    QString m_footers;
    QString m_notes;
    QByteArray m_pendingBytes; // consecutive 8-bit characters, decoded together (double-byte code pages)
    QHash<int, int> m_fontCodePages;
    int m_documentCodePage = 1252;
    int m_defaultFont = -1;
    // Last font number seen in the font table; while it is -1, a charset has no font to belong to
    // and is ignored.
    int m_fontBeingDefined = -1;
    int m_skipChars = 0; // fallback characters still to drop after a \uN
};

} // namespace

// Only spaces, tabs and line breaks may come before the opening group; empty or blank input gives
// false.
bool RtfReader::looksLikeRtf(QByteArrayView bytes)
{
    qsizetype i = 0;
    while (i < bytes.size() && (bytes[i] == ' ' || bytes[i] == '\t' || bytes[i] == '\r' || bytes[i] == '\n'))
        ++i;
    return bytes.sliced(i).startsWith("{\\rtf");
}

ActResult RtfReader::read(const QByteArray &bytes)
{
    if (!looksLikeRtf(bytes))
        return ActResult::failure(ActReaderError::unreadable());
    const std::optional<QString> text = Parser(bytes).run();
    // The parser gives nothing only when the text exceeds the cap; unbalanced braces still yield a
    // text.
    if (!text)
        return ActResult::failure(ActReaderError::unreadable());
    return ActResult::ofText(*text);
}
