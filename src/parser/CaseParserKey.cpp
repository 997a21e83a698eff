/*
 * Reduces case numbers and free text to comparable forms, and decides whether a new value is
 * fuller than an old one. normNumber works alone; tokens turns a text into a set of word
 * beginnings, similarity scores two such sets, and moreComplete weighs that score against the
 * lengths. Only the constant stop-word set outlives a call.
 */
#include "CaseParser.h"

#include <QTextBoundaryFinder>

namespace CaseParser {

namespace {

// Words that say nothing about which party or subject is meant.
const QSet<QString> &stopWords()
{
    // tokens looks up whole words after composing and lowercasing them, so an entry in any other
    // form would never match.
    static const QSet<QString> words = {
        u"ооо"_qs,
        u"общество"_qs,
        u"ограниченной"_qs,
        u"ответственностью"_qs,
        u"акционерное"_qs,
        u"публичное"_qs,
        u"пао"_qs,
        u"зао"_qs,
        u"индивидуальный"_qs,
        u"предприниматель"_qs,
        u"иску"_qs,
        u"заявлению"_qs,
        u"судебное"_qs,
        u"заседание"_qs,
        u"дело"_qs,
        u"суда"_qs,
        u"суд"_qs,
        u"взыскании"_qs,
        u"требований"_qs,
        u"размере"_qs,
        u"руб"_qs,
        u"рублей"_qs,
        u"также"_qs,
        u"для"_qs,
        u"при"_qs,
        u"ընդդեմ"_qs,
        u"պահանջի"_qs,
        u"մասին"_qs,
        u"հայցի"_qs,
        u"սպը"_qs,
        u"բբը"_qs,
    };
    return words;
}

bool isAlphanumeric(char32_t c)
{
    switch (QChar::category(c)) {
    case QChar::Letter_Uppercase:
    case QChar::Letter_Lowercase:
    case QChar::Letter_Titlecase:
    case QChar::Letter_Modifier:
    case QChar::Letter_Other:
    // Marks count as part of a word, so a letter with no composed form does not split it.
    case QChar::Mark_NonSpacing:
    case QChar::Mark_SpacingCombining:
    case QChar::Mark_Enclosing:
    case QChar::Number_DecimalDigit:
    case QChar::Number_Letter:
    case QChar::Number_Other:
        return true;
    default:
        return false;
    }
}

// The first `count` user-perceived characters of text.
QString leftCharacters(const QString &text, qsizetype count)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    for (qsizetype i = 0; i < count; ++i) {
        if (finder.toNextBoundary() < 0)
            return text;
    }
    return text.left(finder.position());
}

// Composed form, so that texts differing only in how an accented letter is encoded compare equal.
QString composedTrimmed(const QString &s)
{
    return s.trimmed().normalized(QString::NormalizationForm_C);
}

} // namespace

QString normNumber(const QString &number)
{
    QString s = number.toUpper();
    s.remove(u' ');
    s.replace(u'\u2013', u'-');
    s.replace(u'\u2014', u'-');
    // The pattern below expects the Cyrillic letter, so a Latin one is swapped first.
    if (s.startsWith(u'A'))
        s[0] = u'\u0410';
    if (!s.isEmpty()) {
        // Whatever follows the year is dropped: "А40-123/2024-ГК" gives "А40-123/2024". Numbers of
        // other forms are returned whole.
        if (const auto m = first(s, u"^(А\\d{2,3}-\\d+/\\d{2,4})"_qs))
            return grp(s, m, 1);
    }
    return s;
}

QSet<QString> tokens(const QString &text)
{
    QSet<QString> result;
    const QString lower = text.normalized(QString::NormalizationForm_C).toLower();
    QString piece;
    auto take = [&] {
        // The stop word check needs the uncut word. Cutting to five characters then lets case
        // forms meet: "Брумова" and "Брумовой" both give "брумо".
        if (characters(piece) >= 3 && !stopWords().contains(piece))
            result.insert(leftCharacters(piece, 5));
        piece.clear();
    };
    for (const char32_t c : lower.toUcs4()) {
        if (isAlphanumeric(c))
            piece += QString::fromUcs4(&c, 1);
        else
            take();
    }
    // No separator follows the last word, so it is flushed here.
    take();
    return result;
}

double similarity(const QString &a, const QString &b)
{
    const QSet<QString> ta = tokens(a);
    const QSet<QString> tb = tokens(b);
    if (ta.isEmpty() || tb.isEmpty())
        return 0;
    // intersect changes the set it is called on, hence the copy.
    const qsizetype common = QSet<QString>(ta).intersect(tb).size();
    // Sets of 2 and 3 tokens sharing 2 score 4 / 5 = 0.8.
    return 2.0 * double(common) / double(ta.size() + tb.size());
}

bool moreComplete(const QString &oldValue, const QString &newValue)
{
    const QString o = composedTrimmed(oldValue);
    const QString n = composedTrimmed(newValue);
    if (n.isEmpty())
        return false;
    if (o == n)
        return false;
    if (o.isEmpty())
        return true;
    const double oLength = double(characters(o));
    const double nLength = double(characters(n));
    // Containment settles it by length alone, so a change of case only is not fuller.
    if (n.toLower().contains(o.toLower()))
        return oLength < nLength;
    const double s = similarity(o, n);
    // Close wordings need a real gain in length: against 40 characters, 45 is refused and 50
    // passes.
    if (s >= 0.6 && oLength * 1.15 > nLength)
        return false;
    return oLength < nLength && s >= 0.3;
}

} // namespace CaseParser
