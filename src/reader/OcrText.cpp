#include "OcrText.h"

#include <QHash>
#include <QRegularExpression>

namespace {

// Latin letters the engine gives for Russian ones of the same shape.
QChar cyrillicTwin(QChar c)
{
    static const QHash<QChar, QChar> twins = {
        {u'A', u'А'}, {u'B', u'В'}, {u'C', u'С'}, {u'E', u'Е'}, {u'H', u'Н'}, {u'K', u'К'}, {u'M', u'М'},
        {u'O', u'О'}, {u'P', u'Р'}, {u'T', u'Т'}, {u'X', u'Х'}, {u'Y', u'У'}, {u'a', u'а'}, {u'c', u'с'},
        {u'e', u'е'}, {u'o', u'о'}, {u'p', u'р'}, {u'x', u'х'}, {u'y', u'у'}, {u'k', u'к'}};
    return twins.value(c, QChar());
}

bool isCyrillic(QChar c)
{
    return c.script() == QChar::Script_Cyrillic;
}

bool isLatin(QChar c)
{
    return c.script() == QChar::Script_Latin;
}

// Every Latin letter of `word` as its Russian twin; the word unchanged when one has none.
QString asCyrillic(const QString &word)
{
    QString out = word;
    for (QChar &c : out) {
        if (!isLatin(c))
            continue;
        const QChar twin = cyrillicTwin(c);
        if (twin.isNull())
            return word;
        c = twin;
    }
    return out;
}

// A zero between two Russian letters is the letter О in the case of its neighbours.
QString zerosInWords(const QString &text)
{
    QString out = text;
    for (qsizetype i = 1; i + 1 < out.size(); ++i) {
        if (out[i] != u'0' || !isCyrillic(out[i - 1]) || !isCyrillic(out[i + 1]))
            continue;
        out[i] = out[i - 1].isLower() || out[i + 1].isLower() ? u'о' : u'О';
    }
    return out;
}

// A word of Russian letters with Latin look-alikes among them is all Russian; a word of Latin letters alone
// (a name, an address on the web) is left as it is.
QString mixedWords(const QString &text)
{
    static const QRegularExpression word(u"\\p{L}+"_qs);
    QString out;
    qsizetype last = 0;
    for (auto it = word.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        const QString w = m.captured();
        const bool cyrillic = std::any_of(w.begin(), w.end(), isCyrillic);
        const bool latin = std::any_of(w.begin(), w.end(), isLatin);
        out += QStringView(text).mid(last, m.capturedStart() - last);
        out += cyrillic && latin ? asCyrillic(w) : w;
        last = m.capturedEnd();
    }
    out += QStringView(text).mid(last);
    return out;
}

// Applies `pattern` and lets `fix` rewrite each match; a match `fix` leaves alone stays as it is.
template <typename Fix> QString rewrite(const QString &text, const QRegularExpression &pattern, Fix fix)
{
    QString out;
    qsizetype last = 0;
    for (auto it = pattern.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        out += QStringView(text).mid(last, m.capturedStart() - last);
        out += fix(m);
        last = m.capturedEnd();
    }
    out += QStringView(text).mid(last);
    return out;
}

// "000 «Кедр»", "0АО", "ЗА0", "3AO": a legal form before a quoted name. Not after a group of digits, where
// "000" is part of an amount.
QString legalForms(const QString &text)
{
    static const QRegularExpression form(
        u"(?<![\\p{L}\\p{N}])(?<!\\d\\s)([0-9\\p{L}]{2,3})(?=\\s?[«\"“„])"_qs);
    static const QStringList forms = {u"ООО"_qs, u"ОАО"_qs, u"ЗАО"_qs, u"ПАО"_qs, u"НАО"_qs,
                                      u"АО"_qs,  u"АНО"_qs, u"ОДО"_qs, u"ТОО"_qs};
    return rewrite(text, form, [](const QRegularExpressionMatch &m) {
        const QString seen = m.captured(1);
        QString letters = asCyrillic(seen);
        letters.replace(u'0', u'О');
        letters.replace(u'3', u'З');
        return forms.contains(letters) ? letters : seen;
    });
}

// Initials read in Latin beside a Russian surname: "Рощиной B.M.", "E.C. Ворониной".
QString initials(const QString &text)
{
    static const QRegularExpression after(
        u"(?<=\\p{Cyrillic}{2}\\s)(\\p{Lu})\\.\\s?(\\p{Lu})\\.(?![\\p{L}\\p{N}])"_qs);
    static const QRegularExpression before(
        u"(?<![\\p{L}\\p{N}.])(\\p{Lu})\\.\\s?(\\p{Lu})\\.(?=\\s?\\p{Lu}\\p{Cyrillic})"_qs);
    const auto fix = [](const QRegularExpressionMatch &m) {
        const QString pair = m.captured(1) + m.captured(2);
        const bool latin = std::any_of(pair.begin(), pair.end(), isLatin);
        const QString russian = asCyrillic(pair);
        if (!latin || std::any_of(russian.begin(), russian.end(), isLatin))
            return m.captured();
        QString out = m.captured();
        out.replace(m.capturedStart(1) - m.capturedStart(), 1, russian[0]);
        out.replace(m.capturedStart(2) - m.capturedStart(), 1, russian[1]);
        return out;
    };
    return rewrite(rewrite(text, after, fix), before, fix);
}

// A case number: "A40-" and "M-" with Latin letters, and l, I, | or O among the digits ("2-l23/2O26").
QString caseNumbers(const QString &text)
{
    static const QRegularExpression number(
        u"(?<![\\p{L}\\p{N}])([AА]\\d{2}|[MМ]|[\\dlI|]{1,2}[аa]?)-([\\dlI|OoОо]{1,7})/([\\dlI|OoОо]{2,4})(?![\\p{L}\\p{N}])"_qs);
    return rewrite(text, number, [](const QRegularExpressionMatch &m) {
        static const QRegularExpression digit(u"\\d"_qs);
        const auto digits = [](QString s) {
            for (QChar &c : s) {
                if (c == u'l' || c == u'I' || c == u'|')
                    c = u'1';
                else if (c == u'O' || c == u'o' || c == u'О' || c == u'о')
                    c = u'0';
            }
            return s;
        };
        // A number of digits alone is a number only when it has some real digits.
        if (!m.captured(2).contains(digit) || !m.captured(3).contains(digit))
            return m.captured();
        QString prefix = m.captured(1);
        if (prefix.front() == u'A' || prefix.front() == u'M') {
            prefix.front() = cyrillicTwin(prefix.front());
        } else if (prefix.front() != u'А' && prefix.front() != u'М') {
            if (prefix.back() == u'a')
                prefix.back() = u'а';
            prefix = digits(prefix);
        }
        return QString(prefix + u'-' + digits(m.captured(2)) + u'/' + digits(m.captured(3)));
    });
}

} // namespace

QString OcrText::mend(const QString &text)
{
    QString out = caseNumbers(text);
    out = legalForms(out);
    out = zerosInWords(out);
    out = mixedWords(out);
    out = initials(out);
    // The Armenian comma after a word ("դատավոր՝") comes out as a backtick.
    static const QRegularExpression armenianComma(u"(?<=\\p{Armenian})[`ʻ‘]"_qs);
    out.replace(armenianComma, u"՝"_qs);
    // A dash between words, printed long, comes out as a hyphen; a hyphen proper has no spaces around it.
    static const QRegularExpression dash(u"(?<=\\p{L}) - (?=\\p{L})"_qs);
    out.replace(dash, u" – "_qs);
    // Specks after an initial or a word's end read as a second full stop ("Е.И..,"); an ellipsis stays.
    static const QRegularExpression doubledStop(u"(?<=\\p{L}\\.)\\.(?!\\.)"_qs);
    out.replace(doubledStop, QString());
    return out;
}
