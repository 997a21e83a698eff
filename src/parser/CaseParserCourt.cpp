#include "CaseParser.h"

#include "Lexicon.h"

#include <QHash>

namespace CaseParser {

namespace {

const QString courtWord = u"(?<!\\p{L})суд(?!\\p{L})|դատարան"_qs;
// Lines that mention a court but are not its heading: addresses, signatures, the case line, narrative.
const QString excludedWords =
    u"судья|дело|№|\\d{5,}|ул\\.|тел\\.|http|адрес|www|e-mail|рассмотрев|в составе|обратил|գործ"_qs;

// A place name: capitalised, each part of a hyphenated name too ("Ивано-Сосновска", "Западно-Сибирского").
const QString place = u"[А-ЯЁ][а-яё]+(?:-[А-ЯЁа-яё][а-яё]+)*(?![\\p{L}-])"_qs;
// What follows a court's own word: a city, a region, both, or the country; a publisher's "<адрес>" stands
// for a place.
// A town of two words has an adjective first ("Нижнего Новгорода", "Набережные Челны"); a capitalised word
// after a one-word town, or one followed by initials, is a person's name ("г. Кедровска Брумова А.Б.").
const QString townAdjective = u"[А-ЯЁ][а-яё]*(?:ого|его|их|ых|ий|ый|ой|ие|ые|ая)\\s+(?!Республики)"_qs;
const QString town = u"(?:"_qs + townAdjective + place +
                     u"(?!\\s+(?:области|края|округа|района|Республики))(?!\\s*[А-ЯЁ]\\.)|"_qs + place +
                     u")"_qs;
const QString placeTail =
    u"(?:\\s+(?:города|г\\.)\\s*"_qs + town + u"|\\s+<[^<>]{1,20}>)?(?:\\s+"_qs + place +
    u"\\s+(?:области|края|округа|района|автономного\\s+округа(?:\\s*[–—-]\\s*"_qs + place +
    u")?|[Рр]еспублики)|\\s+[Рр]еспублики\\s+"_qs + place + u"(?:\\s*\\("_qs + place + u"\\))?"_qs +
    u"|\\s+по\\s+интеллектуальным\\s+правам|\\s+Российской\\s+Федерации|\\s+РФ(?!\\p{L})"
    u"|\\s+общей\\s+юрисдикции)?"_qs;
const QString nominativeCourt =
    u"((?<![\\p{L}\\-])(?:[А-ЯЁ][а-яё]*(?:-[А-ЯЁа-яё][а-яё]*)*(?:ый|ий|ой)\\s+)(?:[А-ЯЁа-яё][а-яё\\-]*(?:ый|ий|ой)\\s+){0,3}[Сс]уд(?!\\p{L})"_qs +
    placeTail + u")"_qs;
const QString genitiveCourt =
    u"((?<![\\p{L}\\-])(?:[А-ЯЁ][а-яё]*(?:-[А-ЯЁа-яё][а-яё]*)*(?:ого|его)\\s+)(?:[А-ЯЁа-яё][а-яё\\-]*(?:ого|его)\\s+){0,3}[Сс]уда(?!\\p{L})"_qs +
    placeTail + u")"_qs;
const QString armenianCourt =
    u"((?:ՀՀ\\s+)?(?:[\\x{0531}-\\x{0556}\\x{0561}-\\x{0587}]+\\s+){1,5}դատարան)"_qs;
// A heading that names the court in the genitive after the act's kind ("Определение Арбитражного суда ...
// округа от ...") or after the panel that speaks for it ("Судебная коллегия по гражданским делам ...").
const QString kindThenCourt =
    u"^(?:(?:Апелляционное|Кассационное|Частное)\\s+)?(?:Определение|Решение|Постановление|Приговор)\\s+"_qs +
    genitiveCourt;
const QString panelThenCourt =
    u"^Судебная\\s+коллегия\\s+(?:по\\s+[а-яё ]{3,40}?\\s+делам\\s+)?"_qs + genitiveCourt;
// A magistrate's court as printed: "Мировой судья судебного участка № 2 ... района", up to the judge's name.
// The town after "г." is one unit, so its name is never read as a surname ("г. Кедровска А.Б. Брумова").
const QString personAhead = u"[А-ЯЁ][а-яё]+\\s+[А-ЯЁ]\\.|[А-ЯЁ]\\.\\s?[А-ЯЁ]\\.|<ФИО"_qs;
const QString magistrateOf =
    u"судья\\s+судебного\\s+участка\\s*(?:№|N)\\s*\\d+(?:\\s+(?:(?:г\\.|города)\\s*"_qs + place + u"|(?!"_qs +
    personAhead + u")[^\\s,;()]+)){0,12}?)(?=\\s*(?:,|\\(|"_qs + personAhead + u"|$))"_qs;
const QString magistrate = u"(?<!\\p{L})(Мировой\\s+"_qs + magistrateOf;
// Written small after "Председательствующий –": taken only when the act names no other court.
const QString magistrateSmall = u"(?<!\\p{L})(мировой\\s+"_qs + magistrateOf;
const QString magistrateOblique = u"(?<!\\p{L})[Мм]ирово(?:го|му|м)\\s+судь(?:и|е|ей)((?:\\s+\\S+){3,16})"_qs;
// The line after "Мировой судья судебного участка № 7" that goes on with its district or town.
const QString magistratePlaceLine =
    u"^(?:[а-яё\\-]+(?:ого|его|ой)\\s+)?(?:судебного\\s+района|района|г\\.|города)[^,\\d]*$"_qs;
// A word a heading line would not have: a finite verb or a past form in small letters.
const QString verbWord = u"(?<!\\p{L})\\p{Ll}+(?:ет|ит|ют|ят|ут|ал|ил|ел|ла|ло|ли|ть|ся)(?!\\p{L})"_qs;
// The second line of a court's name in capitals: its place ("СОСНОВСКОГО ОКРУГА", "РОССИЙСКОЙ ФЕДЕРАЦИИ").
const QString placeLine =
    u"^(?:\\p{Lu}[\\p{Lu}\\-]*\\s+){0,4}(?:ОКРУГА|ОБЛАСТИ|КРАЯ|РЕСПУБЛИКИ|ФЕДЕРАЦИИ|РАЙОНА|\\p{Lu}+(?:ОГО|"
    u"ЕГО))$|"
    u"^(?:ГОРОДА|Г\\.)\\s*\\p{Lu}[\\p{Lu}\\-]+(?:\\s+\\p{Lu}[\\p{Lu}\\-]+)?$|^РЕСПУБЛИКИ\\s+\\p{Lu}[\\p{Lu}"
    u"\\-]+$|"
    u"^ОБЩЕЙ\\s+ЮРИСДИКЦИИ$|^(?:\\p{Lu}[\\p{Lu}\\-]*\\s+){1,3}ОКРУГА\\s*[–—-]\\s*\\p{Lu}+$"_qs;

// The same in ordinary case: the court's region, town or jurisdiction alone on the next line.
const QString placeLineOrdinary =
    u"^(?:(?:[А-ЯЁ][а-яё]*(?:-[А-ЯЁа-яё][а-яё]*)*|автономного|общей)\\s+){0,4}(?:области|края|округа|района|"
    u"юрисдикции|[Рр]еспублики(?:\\s+[А-ЯЁ][а-яё\\-]+)?)(?:\\s*[–—-]\\s*[А-ЯЁ][а-яё]+)?$|"
    u"^(?:города|г\\.)\\s*[А-ЯЁ][а-яё\\-]+(?:\\s+[А-ЯЁ][а-яё\\-]+)?$"_qs;

// An Armenian heading line that ends in the genitive: a state, a region, a town, a jurisdiction.
const QString armenianGenitiveLine = u"^(?:ՀՀ\\s+)?(?:[\\x{0531}-\\x{0556}\\x{0561}-\\x{0587}]+\\s+){0,4}"
                                     u"[\\x{0531}-\\x{0556}\\x{0561}-\\x{0587}]+(?:Ի|ի|ԹՅԱՆ|թյան)$"_qs;

constexpr int headingLines = 30;
constexpr qsizetype flatWindow = 4000;

const QHash<QString, QString> &irregular()
{
    static const QHash<QString, QString> words = {
        {u"городского"_qs, u"городской"_qs},
        {u"областного"_qs, u"областной"_qs},
        {u"краевого"_qs, u"краевой"_qs},
        {u"окружного"_qs, u"окружной"_qs},
        {u"тверского"_qs, u"Тверской"_qs},
        {u"второго"_qs, u"Второй"_qs},
        {u"суда"_qs, u"суд"_qs},
    };
    return words;
}

// Tried in order; the first suffix that ends the word wins.
const std::pair<QString, QString> suffixes[] = {
    {u"ского"_qs, u"ский"_qs}, {u"нного"_qs, u"нный"_qs}, {u"ного"_qs, u"ный"_qs},
    {u"того"_qs, u"тый"_qs},   {u"ьего"_qs, u"ий"_qs},    {u"его"_qs, u"ий"_qs},
};

bool isHeading(const QString &line)
{
    const qsizetype length = characters(line);
    return length >= 6 && length <= 160 && matches(line, courtWord, true) &&
           !matches(line, excludedWords, true) && line.split(u' ', Qt::SkipEmptyParts).size() < 15 &&
           !line.contains(u',') && !matches(line, verbWord);
}

// Each part of a hyphenated word capitalised: "Западно-Сибирского".
QString placeCase(const QString &lower)
{
    QStringList parts = lower.split(u'-');
    for (QString &part : parts)
        part = capitalized(part);
    return parts.join(u'-');
}

// Words after the court's own word that stay in small letters.
const QSet<QString> &lowerAfterCourt()
{
    static const QSet<QString> words = {
        u"области"_qs,     u"края"_qs,  u"округа"_qs,           u"района"_qs, u"города"_qs, u"г."_qs,
        u"автономного"_qs, u"по"_qs,    u"интеллектуальным"_qs, u"правам"_qs, u"общей"_qs,  u"юрисдикции"_qs,
        u"и"_qs,           u"делам"_qs,
    };
    return words;
}

// A Russian court's name written as the court writes it: its first word and the places capitalised, the rest
// in small letters; the highest courts write "Суд" and their adjectives with capitals.
QString courtCase(const QString &name)
{
    QStringList words = name.split(u' ', Qt::SkipEmptyParts);
    qsizetype courtAt = -1;
    for (qsizetype i = 0; i < words.size() && courtAt < 0; ++i) {
        if (words.at(i).toLower() == u"суд")
            courtAt = i;
    }
    if (courtAt < 0)
        return name;
    static const QSet<QString> highest = {u"верховный"_qs, u"высший"_qs, u"конституционный"_qs};
    const bool capitals = highest.contains(words.constFirst().toLower());
    QStringList out;
    for (qsizetype i = 0; i < words.size(); ++i) {
        const QString w = words.at(i).toLower();
        if (i == 0 || (capitals && i <= courtAt))
            out.append(placeCase(w));
        else if (i <= courtAt || lowerAfterCourt().contains(w))
            out.append(w);
        else if (w == u"рф")
            out.append(u"Российской Федерации"_qs);
        else if (w.startsWith(u"г.") && w.size() > 2)
            out.append(u"г. "_qs + placeCase(w.mid(2)));
        else if (w.startsWith(u'(') && w.size() > 1)
            out.append(u'(' + placeCase(w.mid(1)));
        else if (w.startsWith(u'<'))
            out.append(words.at(i));
        else
            out.append(placeCase(w));
    }
    return out.join(u' ');
}

// An Armenian court that opens with its own town or region in the genitive ("Երևանի ...", "Լոռու մարզի ...").
const QString armenianOwnPlace = u"^[\\x{0531}-\\x{0556}\\x{0561}-\\x{0587}]+(?:ի|ու)\\s"_qs;

// The state's name in front of a court is in the genitive ("Հայաստանի Հանրապետության վճռաբեկ դատարան");
// printed in the nominative on the same line it is the state's heading, dropped before a court with a place
// of its own.
QString armenianStateForm(const QString &name)
{
    const auto m = first(name, u"^(Հայաստանի\\s+Հանրապետություն)\\s+(.+)$"_qs, true);
    if (!m)
        return name;
    const QString rest = grp(name, m, 2);
    if (matches(rest, armenianOwnPlace, true))
        return rest;
    return u"Հայաստանի Հանրապետության "_qs + rest;
}

// An Armenian heading line with the court: cut after the court's word, in the nominative; a court named
// without the state takes it from the line above ("ՀԱՅԱՍՏԱՆԻ ՀԱՆՐԱՊԵՏՈՒԹՅՈՒՆ" / "ՎՃՌԱԲԵԿ ԴԱՏԱՐԱՆ").
QString armenianHeading(const QStringList &lines, qsizetype i)
{
    QString name = clean(lines.at(i), 140);
    if (const auto m = first(name, u"^(.*?դատարան)(?:ի|ը|ն)?(?!\\p{L})"_qs, true))
        name = grp(name, m, 1);
    // A name set on several lines: the lines above that only name whose court it is, in the genitive
    // ("ՀԱՅԱՍՏԱՆԻ ՀԱՆՐԱՊԵՏՈՒԹՅԱՆ" / "ՇԻՐԱԿԻ ՄԱՐԶԻ" / "ԸՆԴՀԱՆՈՒՐ ԻՐԱՎԱՍՈՒԹՅԱՆ ԴԱՏԱՐԱՆ").
    for (qsizetype above = i - 1; above >= 0 && above >= i - 3; --above) {
        // Once it names the state the name is whole ("ՀԱՆՈՒՆ ՀԱՅԱՍՏԱՆԻ ՀԱՆՐԱՊԵՏՈՒԹՅԱՆ" above is a formula).
        if (matches(name, u"^(?:Հայաստանի|ՀՀ)(?!\\p{L})"_qs, true))
            break;
        QString line = lines.at(above);
        if (matches(line, u"^ՀԱՅԱՍՏԱՆԻ\\s+ՀԱՆՐԱՊԵՏՈՒԹՅՈՒՆ$"_qs, true)) {
            // The state's own heading, in the nominative: it names the court only when the court has no
            // place of its own.
            if (matches(name, armenianOwnPlace, true))
                break;
            line = u"ՀԱՅԱՍՏԱՆԻ ՀԱՆՐԱՊԵՏՈՒԹՅԱՆ"_qs;
        }
        if (!matches(line, armenianGenitiveLine, true) || mostlyCapitals(line) != mostlyCapitals(name))
            break;
        name = line + u' ' + name;
    }
    return armenianStateForm(properCase(name));
}

// A heading tidied like any name, except that a place's other name in parentheses is part of the court's
// ("Республики Саха (Якутия)").
QString courtClean(const QString &line)
{
    QString kept = replaceAll(line, u"(?<=\\p{L})\\s\\((\\p{Lu}[\\p{L}\\-]+)\\)"_qs, u" \u2039$1\u203A"_qs);
    kept = clean(kept, 140);
    kept.replace(u'\u2039', u'(');
    kept.replace(u'\u203A', u')');
    return kept;
}

QString headingCourt(const QStringList &lines)
{
    const qsizetype count = std::min<qsizetype>(lines.size(), headingLines);
    for (qsizetype i = 0; i < count; ++i) {
        const QString &line = lines.at(i);
        for (const QString &pattern : {kindThenCourt, panelThenCourt}) {
            if (const auto m = first(line, pattern, true))
                return courtCase(courtNominative(grp(line, m, 1)));
        }
        if (matches(line, u"^Мировой\\s+судья"_qs, true)) {
            QString text = properCase(line);
            // The district and town often go on the next line.
            if (i + 1 < lines.size() && matches(lines.at(i + 1), magistratePlaceLine, true))
                text += u' ' + lines.at(i + 1);
            if (const auto m = first(text, magistrate))
                return grp(text, m, 1);
        }
        if (!isHeading(line))
            continue;
        if (matches(line, u"դատարան"_qs, true))
            return armenianHeading(lines, i);
        if (!mostlyCapitals(line)) {
            // "Арбитражный суд" with its region on the next line (blank lines between are gone).
            // A name that ends with its region is whole; one that ends with its town may still go on with
            // the region ("... суд г. Кедровска" / "Кедровской области"), never with another town.
            const bool regionEnds = matches(
                line,
                u"(?:области|края|округа|района|юрисдикции|[Рр]еспублики(?:\\s+\\p{Lu}[\\p{L}\\-]+)?)\\s*$"_qs);
            const bool townEnds = matches(line, u"(?:г\\.|города)\\s*\\p{Lu}[\\p{L}\\-]+\\s*$"_qs);
            if (i + 1 < lines.size() && !regionEnds && matches(lines.at(i + 1), placeLineOrdinary) &&
                !(townEnds && matches(lines.at(i + 1), u"^(?:города|г\\.)"_qs)))
                return courtClean(line + u' ' + lines.at(i + 1));
            return courtClean(line);
        }
        QString name = courtClean(line);
        // A name in capitals often goes on with its place on the next line, in capitals or in ordinary case.
        const bool placeEnds =
            matches(line, u"(?:ОБЛАСТИ|КРАЯ|ОКРУГА|РАЙОНА|ЮРИСДИКЦИИ|РЕСПУБЛИКИ|ФЕДЕРАЦИИ)\\s*$"_qs);
        if (i + 1 < lines.size() && (matches(lines.at(i + 1), placeLine) ||
                                     (!placeEnds && matches(lines.at(i + 1), placeLineOrdinary))))
            name += u' ' + courtClean(lines.at(i + 1));
        return courtCase(properCase(name));
    }
    return {};
}

} // namespace

QString court(const QStringList &lines, const QString &flat)
{
    if (QString heading = headingCourt(lines); !heading.isEmpty())
        return heading;

    const qsizetype w = std::min(flat.size(), flatWindow);
    if (w > 0) {
        if (const auto m = first(flat, re(magistrate), 0, w))
            return grp(flat, m, 1);
        QString genitive;
        if (const auto m = first(flat, re(genitiveCourt), 0, w))
            genitive = courtCase(courtNominative(grp(flat, m, 1)));
        if (const auto m = first(flat, re(nominativeCourt), 0, w)) {
            const QString nominative = courtCase(grp(flat, m, 1));
            // The same court named in full elsewhere ("Судья Кировского районного суда г. Уфы Республики
            // Башкортостан" and later "в Кировский районный суд г. Уфы") keeps its full name.
            if (genitive.startsWith(nominative + u' '))
                return genitive;
            return nominative;
        }
        if (!genitive.isEmpty())
            return genitive;
        // "под председательством мирового судьи судебного участка № 3 ...": a magistrate named only in the
        // sentence's case.
        if (const auto m = first(flat, re(magistrateOblique), 0, w)) {
            const QString named = u"Мировой судья"_qs + grp(flat, m, 1);
            if (const auto again = first(named, magistrate))
                return grp(named, again, 1);
        }
        if (const auto m = first(flat, re(armenianCourt, true), 0, w))
            return armenianStateForm(properCase(grp(flat, m, 1)));
        if (const auto m = first(flat, re(magistrateSmall), 0, w))
            return capitalized(grp(flat, m, 1));
    }
    return {};
}

QString courtNominative(const QString &name)
{
    bool stopped = false;
    QStringList words = name.split(u' ', Qt::SkipEmptyParts);
    for (QString &word : words) {
        if (stopped)
            continue;
        if (word.toLower() == u"суда") {
            // The place after the court word ("города Кедровска") keeps its own case.
            word = word.front().isUpper() ? u"Суд"_qs : u"суд"_qs;
            stopped = true;
            continue;
        }
        const QString w = word.toLower();
        const bool up =
            !word.isEmpty() && QChar::category(word.toUcs4().constFirst()) == QChar::Letter_Uppercase;
        QString r = irregular().value(w);
        // The dictionary knows the adjective's own ending ("Лесного" is "Лесной", "Третьего" "Третий").
        if (r.isNull()) {
            for (const Lexicon::Entry &e : Lexicon::readings(w)) {
                if (e.kind != Lexicon::Kind::noun && matches(e.base, u"(?:ый|ий|ой)$"_qs)) {
                    r = e.base;
                    break;
                }
            }
        }
        if (r.isNull()) {
            r = w;
            for (const auto &[suffix, ending] : suffixes) {
                if (w.endsWith(suffix)) {
                    r = w.left(w.size() - suffix.size()) + ending;
                    break;
                }
            }
        }
        word = up ? capitalized(r) : r;
    }
    return words.join(u' ');
}

} // namespace CaseParser
