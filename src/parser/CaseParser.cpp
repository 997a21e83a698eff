#include "CaseParser.h"

#include <QTextBoundaryFinder>

namespace CaseParser {

namespace {

// Words kept in lower case inside a proper-cased court name (unless first).
const QSet<QString> &lowerWords()
{
    static const QSet<QString> words = {
        u"суд"_qs,
        u"арбитражный"_qs,
        u"апелляционный"_qs,
        u"кассационный"_qs,
        u"районный"_qs,
        u"городской"_qs,
        u"областной"_qs,
        u"краевой"_qs,
        u"верховный"_qs,
        u"города"_qs,
        u"г."_qs,
        u"округа"_qs,
        u"области"_qs,
        u"края"_qs,
        u"района"_qs,
        u"общей"_qs,
        u"юрисдикции"_qs,
        u"военный"_qs,
        u"гарнизонный"_qs,
        u"окружной"_qs,
        u"межрайонный"_qs,
        u"конституционный"_qs,
        u"по"_qs,
        u"и"_qs,
        u"в"_qs,
        u"на"_qs,
        u"интеллектуальным"_qs,
        u"правам"_qs,
        u"мировой"_qs,
        u"судья"_qs,
        u"участка"_qs,
        u"судебного"_qs,
        u"№"_qs,
        u"մարզի"_qs,
        u"ընդհանուր"_qs,
        u"իրավասության"_qs,
        u"դատարան"_qs,
        u"վերաքննիչ"_qs,
        u"քաղաքացիական"_qs,
        u"վարչական"_qs,
        u"վճռաբեկ"_qs,
        u"քրեական"_qs,
        u"առաջին"_qs,
        u"ատյանի"_qs,
        u"քաղաքի"_qs,
        u"հակակոռուպցիոն"_qs,
        u"սնանկության"_qs,
        u"սահմանադրական"_qs,
        u"համայնքի"_qs,
        u"և"_qs,
    };
    return words;
}

bool isTrimmedByClean(QChar c)
{
    switch (c.unicode()) {
    case u' ':
    case u',':
    case u';':
    case u':':
    case u'\u2013':
    case u'\u2014':
    case u'-':
    case u'\n':
    case u'\u055D':
        return true;
    default:
        return false;
    }
}

QString trimSpacesAndTabs(QStringView s)
{
    qsizetype b = 0;
    qsizetype e = s.size();
    while (b < e && (s.at(b) == u' ' || s.at(b) == u'\t'))
        ++b;
    while (e > b && (s.at(e - 1) == u' ' || s.at(e - 1) == u'\t'))
        --e;
    return s.mid(b, e - b).toString();
}

// UTF-16 length of the first `count` grapheme clusters of text.
qsizetype prefixOfCharacters(const QString &text, qsizetype count)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype seen = 0;
    while (seen < count) {
        const qsizetype next = finder.toNextBoundary();
        if (next < 0)
            return text.size();
        ++seen;
    }
    return finder.position();
}

} // namespace

// ---- Pattern layer ----

Pattern re(const QString &pattern, bool ci)
{
    return PatternCache::re(pattern, ci);
}

QStringList badPatterns()
{
    return PatternCache::badPatterns();
}

std::optional<RegexMatch> first(const QString &text, const QString &pattern, bool ci, qsizetype from,
                                std::optional<qsizetype> to)
{
    return PatternCache::first(text, re(pattern, ci), from, to);
}

std::optional<RegexMatch> first(const QString &text, const Pattern &pattern, qsizetype from,
                                std::optional<qsizetype> to)
{
    return PatternCache::first(text, pattern, from, to);
}

QList<RegexMatch> all(const QString &text, const QString &pattern, bool ci, qsizetype from,
                      std::optional<qsizetype> to)
{
    return PatternCache::all(text, re(pattern, ci), from, to);
}

std::optional<RegexMatch> last(const QString &text, const QString &pattern, bool ci)
{
    const QList<RegexMatch> found = all(text, pattern, ci);
    if (found.isEmpty())
        return std::nullopt;
    return found.last();
}

bool matches(const QString &text, const QString &pattern, bool ci, qsizetype from,
             std::optional<qsizetype> to)
{
    return first(text, pattern, ci, from, to).has_value();
}

QString replaceAll(const QString &text, const QString &pattern, const QString &replacement, bool ci)
{
    return PatternCache::replaceAll(text, re(pattern, ci), replacement);
}

QString grp(const QString &text, const std::optional<RegexMatch> &match, int group)
{
    return match ? match->captured(text, group) : QString();
}

QString grp(const QString &text, const RegexMatch &match, int group)
{
    return match.captured(text, group);
}

// ---- Text forms ----

QString normalize(const QString &text)
{
    // Composed form first: a text layer in decomposed form (и + combining breve for й) would slip past
    // every letter class and word table of the parser.
    QString n = text.normalized(QString::NormalizationForm_C);
    n.replace(u"\r\n"_qs, u"\n"_qs);
    n.replace(u'\r', u'\n');
    for (const char16_t space : {u'\u00A0', u'\u202F', u'\u2007', u'\u2009', u'\t', u'\f'})
        n.replace(QChar(space), u' ');
    n.remove(QChar(u'\u00AD'));
    n = replaceAll(n, u"[“”„]"_qs, u"\""_qs);
    n = replaceAll(n, u"(\\p{L})-\\n\\s*(\\p{Ll})"_qs, u"$1$2"_qs);
    // Letters spaced out ("Р Е Ш Е Н И Е") are joined; Armenian "ՈՒ" is one letter written with two.
    n = replaceAll(n, u"(?<=\\b(?:\\p{Lu}|ՈՒ)) (?=(?:\\p{Lu}|ՈՒ)\\b)"_qs, QString());
    n = replaceAll(n, u"[ ]{2,}"_qs, u" "_qs);
    // A space lost before the words that follow a judge's name ("Сорокинойпри ведении протокола").
    n = replaceAll(n, u"(\\p{Ll}{3})(при\\s+(?:ведении|секретаре|помощнике|участии))"_qs, u"$1 $2"_qs);
    // Section words spaced out in small letters ("у с т а н о в и л", "о п р е д е л и л"): five or more
    // one-letter words in a row are one word; real one-letter words never come five at a time.
    const QList<RegexMatch> spaced = all(n, u"(?<![\\p{L}.])\\p{L}(?: \\p{L}(?![\\p{L}.])){4,}"_qs);
    for (auto it = spaced.crbegin(); it != spaced.crend(); ++it) {
        QString joined = n.mid(it->location(), it->length());
        joined.remove(u' ');
        n.replace(it->location(), it->length(), joined);
    }
    return n;
}

QString flatten(const QString &normalized)
{
    return replaceAll(normalized, u"\\s*\\n\\s*"_qs, u" "_qs);
}

QStringList splitLines(const QString &normalized)
{
    QStringList lines;
    for (QStringView piece : QStringView(normalized).split(u'\n')) {
        QString line = trimSpacesAndTabs(piece);
        if (!line.isEmpty())
            lines.append(line);
    }
    return lines;
}

namespace {

// How far from the wanted cut a line end or space is looked for.
constexpr qsizetype cutSearch = 2000;

// Where a head of about `at` units ends: at a line break before it, else a space, else at `at` itself but
// never inside a surrogate pair.
qsizetype headEnd(QStringView text, qsizetype at)
{
    const QStringView near = text.sliced(at - cutSearch, cutSearch);
    for (const QChar mark : {QChar(u'\n'), QChar(u' ')}) {
        if (const qsizetype found = near.lastIndexOf(mark); found >= 0)
            return at - cutSearch + found;
    }
    return text.at(at - 1).isHighSurrogate() ? at - 1 : at;
}

// Where a tail of about `text.size() - at` units starts: after a line break at or past `at`, else a space,
// else at `at` itself but never inside a surrogate pair.
qsizetype tailStart(QStringView text, qsizetype at)
{
    const QStringView near = text.sliced(at, std::min(cutSearch, text.size() - at));
    for (const QChar mark : {QChar(u'\n'), QChar(u' ')}) {
        if (const qsizetype found = near.indexOf(mark); found >= 0)
            return at + found + 1;
    }
    return text.at(at).isLowSurrogate() ? at + 1 : at;
}

} // namespace

QString headAndTail(QStringView text)
{
    if (text.size() <= headCharacters + tailCharacters)
        return text.toString();
    const qsizetype head = headEnd(text, headCharacters);
    const qsizetype tail = tailStart(text, text.size() - tailCharacters);
    QString read;
    read.reserve(head + 1 + text.size() - tail);
    read.append(text.first(head));
    read.append(u'\n');
    read.append(text.sliced(tail));
    return read;
}

ParsedAct parse(const QString &text)
{
    ParsedAct r;
    qsizetype length = text.size();
    if (length > maxCharacters) {
        length = maxCharacters;
        // Never half a surrogate pair.
        if (text.at(length - 1).isHighSurrogate())
            --length;
        r.cut = true;
    }
    const QString n = normalize(headAndTail(QStringView(text).first(length)));
    const QString flat = flatten(n);
    const QStringList lines = splitLines(n);
    r.number = caseNumber(flat);
    r.court = court(lines, flat);
    r.actType = actType(flat);
    r.judge = judge(flat);
    parties(flat, lines, r);
    r.isPostponement = isPostponement(flat);
    hearing(flat, r);
    return r;
}

void warmUp()
{
    // Short acts of each language the parser reads, with a heading, parties, a claim and a next sitting.
    parse(u"АРБИТРАЖНЫЙ СУД КЕДРОВСКОЙ ОБЛАСТИ\nОПРЕДЕЛЕНИЕ\nоб отложении судебного разбирательства\n"
          u"г. Кедровск 12 марта 2024 года Дело № А40-12345/2024\n"
          u"Арбитражный суд Кедровской области в составе судьи Брумовой А.Б. рассмотрел дело по иску "
          u"общества с ограниченной ответственностью «Кедр» (ИНН 7701234567) к Иванову Петру Сергеевичу о "
          u"взыскании 100 000 руб., третье лицо: АО «Берёза».\nОПРЕДЕЛИЛ:\nотложить судебное "
          u"разбирательство на 15 апреля 2024 года в 10 час. 30 мин., зал № 512.\nСудья А.Б. Брумова"_qs);
    parse(u"ԿԵԴՐԱՎԱՆԻ ԸՆԴՀԱՆՈՒՐ ԻՐԱՎԱՍՈՒԹՅԱՆ ԴԱՏԱՐԱՆ\nՔաղաքացիական գործ թիվ ԿԴ2/0001/02/24\nՈՐՈՇՈՒՄ\n"
          u"ք. Կեդրավան 05 մարտի 2024 թ.\nԴատարանը, նախագահությամբ դատավոր Ա. Բրումյանի, քննելով գործն "
          u"ըստ հայցի Պ. Սարգսյանի ընդդեմ «Կաղնի» ՍՊԸ-ի՝ գումարի բռնագանձման պահանջի մասին,\nՈՐՈՇԵՑ\n"
          u"Հաջորդ դատական նիստը կկայանա 2024 թ. ապրիլի 2-ին, ժամը 15։00, դահլիճ N 6:"_qs);
    parse(u"Заречный районный суд г. Кедровска\nПОСТАНОВЛЕНИЕ\nг. Кедровск 3 апреля 2024 г.\nДело № "
          u"1-123/2024\nСудья Заречного районного суда Иванов П.С., рассмотрев уголовное дело в отношении "
          u"Брумова Андрея Борисовича, обвиняемого в совершении преступления, предусмотренного ч. 1 ст. 158 "
          u"УК РФ,\nПОСТАНОВИЛ:\nназначить судебное заседание на 17 апреля 2024 г. в 14:00 в помещении "
          u"суда, каб. 12."_qs);
    parse(u"ДЕВЯТЫЙ АРБИТРАЖНЫЙ АПЕЛЛЯЦИОННЫЙ СУД\nПОСТАНОВЛЕНИЕ\nДело № А40-5555/2023\nрезолютивная "
          u"часть объявлена 2 апреля 2024 года, постановление изготовлено в полном объеме 9 апреля 2024 "
          u"года\nрассмотрев апелляционную жалобу ООО «Кедр» на решение Арбитражного суда города Москвы по "
          u"заявлению кредитора о включении требования в реестр требований кредиторов должника в деле о "
          u"несостоятельности (банкротстве) гражданина Иванова П.С.,\nПОСТАНОВИЛ:\nрешение оставить без "
          u"изменения, апелляционную жалобу без удовлетворения."_qs);
}

// ---- Shared text operations ----

qsizetype characters(const QString &text)
{
    if (text.isEmpty())
        return 0;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype count = 0;
    while (finder.toNextBoundary() >= 0)
        ++count;
    return count;
}

QString capitalized(const QString &text)
{
    if (text.isEmpty())
        return text;
    const qsizetype firstLength =
        (text.size() > 1 && text.at(0).isHighSurrogate() && text.at(1).isLowSurrogate()) ? 2 : 1;
    return text.left(firstLength).toUpper() + QStringView(text).mid(firstLength);
}

QString clean(const QString &text, int max)
{
    QString s = text;
    for (int pass = 0; pass < 3; ++pass)
        s = replaceAll(s, u"\\s*\\([^()]{0,400}\\)"_qs, QString());
    s = replaceAll(s, u"\\s*,?\\s*(?:ИНН|ОГРН|ОГРНИП|КПП|ՀՎՀՀ)\\s*:?\\s*\\d+"_qs, QString(), true);
    s = replaceAll(s, u"\\s{2,}"_qs, u" "_qs);

    qsizetype b = 0;
    qsizetype e = s.size();
    while (b < e && isTrimmedByClean(s.at(b)))
        ++b;
    while (e > b && isTrimmedByClean(s.at(e - 1)))
        --e;
    s = s.mid(b, e - b);

    if (max >= 0 && characters(s) > max) {
        const qsizetype cut = prefixOfCharacters(s, max);
        QStringView prefix = QStringView(s).left(cut);
        while (!prefix.isEmpty() && (prefix.back() == u' ' || prefix.back() == u'\t'))
            prefix.chop(1);
        s = prefix.toString() + u'\u2026';
    }
    return s;
}

bool mostlyCapitals(const QString &text)
{
    qsizetype letters = 0;
    qsizetype upper = 0;
    for (const char32_t scalar : text.toUcs4()) {
        if (!QChar::isLetter(scalar))
            continue;
        ++letters;
        if (QChar::category(scalar) == QChar::Letter_Uppercase)
            ++upper;
    }
    return letters > 0 && double(upper) / double(letters) > 0.8;
}

QString properCase(const QString &text)
{
    if (!mostlyCapitals(text))
        return text;

    const QStringList words = text.split(u' ', Qt::SkipEmptyParts);
    QStringList out;
    out.reserve(words.size());
    for (qsizetype i = 0; i < words.size(); ++i) {
        const QString &word = words.at(i);
        const QString w = word.toLower();
        const bool listed = lowerWords().contains(w);
        // Lengths here are in scalars, not user-perceived characters.
        const QList<uint> scalars = word.toUcs4();
        const bool hasLetter =
            std::any_of(scalars.cbegin(), scalars.cend(), [](uint c) { return QChar::isLetter(c); });
        if (scalars.size() <= 3 && word == word.toUpper() && !listed && hasLetter)
            out.append(word);
        else if (i > 0 && listed)
            out.append(w);
        else
            out.append(capitalized(w));
        // Inside an Armenian word the capitals "ԵՎ" are the letter "և" (the court writes "Երևանի").
        if (word.contains(u"ԵՎ"_qs)) {
            QString &last = out.last();
            for (qsizetype at = last.indexOf(u"եվ"_qs, 1); at > 0; at = last.indexOf(u"եվ"_qs, at + 1))
                last.replace(at, 2, u"և"_qs);
        }
    }
    return out.join(u' ');
}

} // namespace CaseParser
