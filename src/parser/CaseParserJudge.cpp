#include "CaseParser.h"

#include <QHash>

namespace CaseParser {

namespace {

const QString kindWords =
    u"(СУДЕБНОЕ ИЗВЕЩЕНИЕ|ОПРЕДЕЛЕНИЕ|РЕШЕНИЕ|ПОСТАНОВЛЕНИЕ|ПРИГОВОР|ИЗВЕЩЕНИЕ|ПОВЕСТКА|УВЕДОМЛЕНИЕ|ՈՐՈՇՈՒՄ|"
    u"ԴԱՏԱՎՃԻՌ|ՎՃԻՌ|ԾԱՆՈՒՑՈՒՄ)"_qs;
// A qualifier of the kind ("ЗАОЧНОЕ РЕШЕНИЕ"); a heading spaced out letter by letter reaches the parser
// joined, without the space between the words.
const QString qualifiers = u"(ЗАОЧНОЕ|ПРОТОКОЛЬНОЕ|АПЕЛЛЯЦИОННОЕ|КАССАЦИОННОЕ|ЧАСТНОЕ|ДОПОЛНИТЕЛЬНОЕ)"_qs;
// 1 qualifier, 2 kind; an Armenian kind may carry its article ("ՈՐՈՇՈՒՄԸ").
const QString operativeVerb = u"(?<!\\p{L})(ОПРЕДЕЛИЛ|ПОСТАНОВИЛ|РЕШИЛ|ПРИГОВОРИЛ|ՈՐՈՇԵՑ|ՎՃՌԵՑ|[Оо]пределил|["
                              u"Пп]остановил|[Рр]ешил)(?:[АИ])?"
                              u"\\s*(?:\\([^()]{0,40}\\)\\s*)?[:։]"_qs;
const QString capitalKinds =
    u"(?<!\\p{L})(?:"_qs + qualifiers + u"\\s?)?"_qs + kindWords + u"(?:Ը)?(?!\\p{L})"_qs;
// The qualifier written after the kind: "РЕШЕНИЕ (заочное)", "РЕШЕНИЕ ИМЕНЕМ РОССИЙСКОЙ ФЕДЕРАЦИИ (заочное
// решение)".
const QString qualifierAfter = u"^\\s*(?:именем\\s+российской\\s+федерации\\s*)?\\(\\s*(заочное|протокольное|"
                               u"апелляционное|кассационное|частное|"
                               u"дополнительное)(?:\\s+\\p{L}+)?\\s*\\)"_qs;
// What the act is about, right after its kind ("об отложении судебного разбирательства"); it stops before
// the place, a date, the case line or a word in capitals.
const QString kindSubject =
    u"^\\s*((?:об?|о)\\s+[а-яё ,]{4,90}?)(?=\\s+(?:г\\.|город|\\d|Дело|дело|№|[А-ЯЁ]{2,})|$)"_qs;
const QString ordinaryKinds =
    u"(?<!\\p{L})(?:(Заочное|Протокольное|Апелляционное|Кассационное|Частное|Дополнительное)\\s+)?"
    u"(Определение|Решение|Постановление|Приговор|Извещение|Որոշում)(?!\\p{L})"_qs;
// An act without a heading still names its kind where its parts are dated: "Резолютивная часть постановления
// объявлена", "Полный текст решения изготовлен".
const QString kindOfParts =
    u"(?:резолютивная\\s+часть|полный\\s+текст|мотивированн\\p{L}*\\s+(?:текст|решение))\\s+"
    u"(определения|решения|постановления|приговора)(?!\\p{L})"_qs;
constexpr qsizetype qualifiedKindReach = 800;
// The record of a sitting, in its heading: "П Р О Т О К О Л судебного заседания", "ԴԱՏԱԿԱՆ ՆԻՍՏԻ
// ԱՐՁԱՆԱԳՐՈՒԹՅՈՒՆ".
const QString protocolHeading =
    u"(?<!\\p{L})(?:(ПРОТОКОЛ)(?:\\s*(?:судебного|СУДЕБНОГО)\\s*(?:заседания|ЗАСЕДАНИЯ))?(?!\\p{L})|"
    u"(?:ԴԱՏԱԿԱՆ\\s*ՆԻՍՏԻ\\s*)?(ԱՐՁԱՆԱԳՐՈՒԹՅՈՒՆ)(?!\\p{L}))"_qs;

constexpr qsizetype capitalKindWindow = 3000;
constexpr qsizetype subjectWindow = 140;
constexpr qsizetype ordinaryKindWindow = 1500;

// A Russian judge's name: surname and initials in either order.
const QString surname = u"[А-ЯЁ][а-яё]+(?:-[А-ЯЁ][а-яё]+)?"_qs;
// Two initials, also printed without the dot between ("ВВ.").
const QString initials = u"(?:[А-ЯЁ]\\.\\s?[А-ЯЁ]\\.|[А-ЯЁ]{2}\\.)"_qs;
// A word right after "г." or "Республики" names a place, never the judge ("г. Кедровска А.Б. Брумова");
// "Кедровской Республики" is whole and a name may follow it.
const QString judgeName = u"(?<!(?:г\\.|города|(?<!ой\\s)[Рр]еспублики)\\s{0,3})("_qs + surname + u"\\s+"_qs +
                          initials + u"|"_qs + initials + u"\\s?"_qs + surname + u")(?![\\p{L}])"_qs;

// The presiding judge of this act's panel, in either case: "в составе: председательствующего судьи X",
// "Председательствующий судья X", "под председательством судьи X". The first one outside parentheses counts.
// A signature may stand between the word and the name: "Председательствующий (подпись) А.Б. Брумова".
const QString signatureMark = u"(?:\\s*\\(\\s*подпись\\s*\\))?"_qs;
const QString presiding = u"(?:[Пп]редседательствующ(?:ий|его)|председательством)(?:\\s+судь[яи])?"_qs +
                          signatureMark + u"\\s*[:\\-–—]?\\s*"_qs + judgeName;
// "Судья X" or "Судья <court> X", in the nominative, at the start of a sentence: the act's opening or its
// signature. The last one outside parentheses and after the act's heading counts.
const QString soleJudge =
    u"(?<!\\p{L})(?:Судья|Мировой\\s+судья)(?:\\s*\\(\\s*подпись\\s*\\)\\s*|\\s*[:\\-–—]\\s*|(?:\\s+(?:[А-ЯЁ]"
    u"[\\p{L}\\-]*|[а-яё\\-]+(?:ого|"
    u"его|ой|ей|ых|их|ом|ем)"
    u"|суда|г\\.|города|области|края|округа|района|районе|по|делам|участка|№|N|\\d+|в|и)){0,16}?\\s+)"_qs +
    judgeName;
// The opening "в составе судьи X" or "в лице судьи X", in the genitive: the first one counts.
const QString composedOf[] = {
    u"в\\s+(?:составе|лице)[:\\s]+(?:судьи\\s+)?"_qs + judgeName,
    u"[Сс]удьи\\s+"_qs + judgeName,
};
// The act's own heading in capitals: a "Судья X" printed above it is the judge of the act under appeal.
const QString headingKind = u"(?<!\\p{L})(?:ОПРЕДЕЛЕНИЕ|РЕШЕНИЕ|ПОСТАНОВЛЕНИЕ|ПРИГОВОР)(?!\\p{L})"_qs;
constexpr qsizetype headingWindow = 1500;

// An initial or the whole given name, then the surname, hyphenated too ("Տեր-Ավետիսյան"); a whole given name
// only before a surname of a surname's ending, so no two words of a place are taken for a name.
const QString armenianWord = u"[\\x{0531}-\\x{0556}][\\x{0531}-\\x{0556}\\x{0561}-\\x{0587}]+"_qs;
const QString armenianSurname = armenianWord + u"(?:-"_qs + armenianWord + u")?"_qs;
const QString armenianName = u"((?:[\\x{0531}-\\x{0556}][.․]\\s?"_qs + armenianSurname + u"|"_qs +
                             armenianWord + u"\\s+"_qs + armenianSurname +
                             u"(?<=յան|յանի|ունի|ենց)))(?![\\p{L}\\-])"_qs;
// The presiding judge of this court's panel: "նախագահությամբ՝ X", "կազմով՝ նախագահող X", "X (նախագահող)".
// Judges of the courts below are listed as "Նախագահող դատավոր՝ X" and do not match.
const QString armenianPresiding[] = {
    u"նախագահությամբ[\\s|`՝:]*"_qs + armenianName,
    u"(?<!դատարանի\\s)նախագահող(?:\\s+և\\s+զեկուցող)?[\\s|`՝:]+"_qs + armenianName,
    armenianName + u"\\s*\\(\\s*նախագահող\\s*\\)"_qs,
};
const QString armenianPanelBelow = u"դատարանի\\s+կազմ\\s*[՝:][^։.]*$"_qs;
const QString armenianJudge = u"դատավոր\\p{L}*\\s*[՝:\\-–]?\\s*"_qs + armenianName;

// Whether pos lies inside parentheses opened shortly before it.
bool inParentheses(const QString &text, qsizetype pos)
{
    for (qsizetype i = pos - 1; i >= 0 && i >= pos - 300; --i) {
        if (text.at(i) == u')')
            return false;
        if (text.at(i) == u'(')
            return true;
    }
    return false;
}

// "Ա. Պետրոսյան" from any of the printed forms: a whole given name becomes its initial, each part of a
// hyphenated surname keeps its capital.
QString armenianNominative(const QString &name)
{
    QString n = hyNominative(properCase(name));
    n.replace(u'․', u'.');
    if (const auto m = first(n, u"^(\\p{Lu})\\p{Ll}+\\s+(\\S+)$"_qs))
        n = grp(n, m, 1) + u". "_qs + grp(n, m, 2);
    for (qsizetype i = n.indexOf(u'-'); i >= 0 && i + 1 < n.size(); i = n.indexOf(u'-', i + 1))
        n[i + 1] = n.at(i + 1).toUpper();
    return fixInitials(n);
}

// "Фамилия И.О." from either order.
QString surnameFirst(const QString &name)
{
    const QString n =
        fixInitials(replaceAll(name, u"(?<!\\p{L})([А-ЯЁ])([А-ЯЁ])\\.(?!\\p{L})"_qs, u"$1.$2."_qs));
    if (const auto m = first(n, u"^([А-ЯЁ]\\.[А-ЯЁ]\\.)\\s?(\\S+)$"_qs))
        return grp(n, m, 2) + u' ' + grp(n, m, 1);
    return n;
}

} // namespace

QString actType(const QString &flat)
{
    const qsizetype length = flat.size();
    const qsizetype w = std::min(length, capitalKindWindow);
    if (w > 0) {
        const auto protocol = first(flat, re(protocolHeading), 0, w);
        auto kindMatch = first(flat, re(capitalKinds), 0, w);
        // A record of a sitting holds the rulings made in it: its heading comes first.
        if (protocol && (!kindMatch || protocol->location() < kindMatch->location()))
            return grp(flat, protocol, 1).isEmpty() ? u"Դատական նիստի արձանագրություն"_qs
                                                    : u"Протокол судебного заседания"_qs;
        if (auto m = kindMatch) {
            QString qualifier = grp(flat, m, 1);
            const QString word = grp(flat, m, 2);
            // The publisher's plain "ОПРЕДЕЛЕНИЕ" above the act's own "АПЕЛЛЯЦИОННОЕ ОПРЕДЕЛЕНИЕ".
            if (qualifier.isEmpty()) {
                const Pattern qualified =
                    re(u"(?<!\\p{L})"_qs + qualifiers + u"\\s?("_qs + word + u")(?!\\p{L})"_qs);
                if (const auto q =
                        first(flat, qualified, m->end(), std::min(w, m->end() + qualifiedKindReach))) {
                    m = q;
                    qualifier = grp(flat, q, 1);
                }
            }
            qsizetype e = m->end();
            if (const auto after = first(flat, re(qualifierAfter, true), e, std::min(length, e + 80));
                after && qualifier.isEmpty()) {
                qualifier = grp(flat, after, 1);
                e = after->end();
            }
            const QString kind = qualifier.isEmpty()
                                     ? capitalized(word.toLower())
                                     : capitalized(qualifier.toLower()) + u' ' + word.toLower();
            const qsizetype s = std::min(length, std::max<qsizetype>(e, 0));
            const qsizetype t = std::min(length, std::max(s, e + subjectWindow));
            if (s < t) {
                if (const auto subject = first(flat, re(kindSubject), s, t)) {
                    QString phrase = grp(flat, subject, 1);
                    qsizetype b = 0;
                    qsizetype end = phrase.size();
                    while (b < end && (phrase.at(b) == u' ' || phrase.at(b) == u','))
                        ++b;
                    while (end > b && (phrase.at(end - 1) == u' ' || phrase.at(end - 1) == u','))
                        --end;
                    return kind + u' ' + phrase.mid(b, end - b);
                }
            }
            return kind;
        }
    }
    const qsizetype o = std::min(length, ordinaryKindWindow);
    if (o > 0) {
        if (const auto m = first(flat, re(ordinaryKinds), 0, o)) {
            const QString qualifier = grp(flat, m, 1);
            return qualifier.isEmpty() ? grp(flat, m, 2) : qualifier + u' ' + grp(flat, m, 2).toLower();
        }
        if (const auto m = first(flat, re(kindOfParts, true), 0, o)) {
            static const QHash<QString, QString> nominatives = {
                {u"определения"_qs, u"Определение"_qs},
                {u"решения"_qs, u"Решение"_qs},
                {u"постановления"_qs, u"Постановление"_qs},
                {u"приговора"_qs, u"Приговор"_qs},
            };
            return nominatives.value(grp(flat, m, 1).toLower());
        }
    }
    // No kind word: the verb that opens the operative part says what the act is.
    if (const auto m = last(flat, operativeVerb)) {
        static const QHash<QString, QString> kinds = {
            {u"определил"_qs, u"Определение"_qs}, {u"постановил"_qs, u"Постановление"_qs},
            {u"решил"_qs, u"Решение"_qs},         {u"приговорил"_qs, u"Приговор"_qs},
            {u"որոշեց"_qs, u"Որոշում"_qs},        {u"վճռեց"_qs, u"Վճիռ"_qs},
        };
        return kinds.value(grp(flat, m, 1).toLower());
    }
    return {};
}

QString judge(const QString &flat)
{
    if (flat.isEmpty())
        return {};

    for (const RegexMatch &m : all(flat, presiding)) {
        if (!inParentheses(flat, m.location())) {
            const QString name = grp(flat, m, 1);
            // Only the words before the name tell the case: "Снегова" itself holds "его".
            const QString lead = flat.mid(m.location(), m.range(1).location - m.location());
            const bool genitive = lead.contains(u"его"_qs) || lead.contains(u"ством"_qs);
            return surnameFirst(genitive ? nominative(name) : name);
        }
    }

    qsizetype headingEnd = 0;
    if (const auto m = last(flat.left(std::min(flat.size(), headingWindow)), headingKind))
        headingEnd = m->location();
    const QList<RegexMatch> signed_ = all(flat, soleJudge);
    for (auto it = signed_.crbegin(); it != signed_.crend(); ++it) {
        if (it->location() >= headingEnd && !inParentheses(flat, it->location()))
            return surnameFirst(grp(flat, *it, 1));
    }

    for (const QString &pattern : composedOf) {
        for (const RegexMatch &m : all(flat, pattern)) {
            if (!inParentheses(flat, m.location()))
                return surnameFirst(nominative(grp(flat, m, 1)));
        }
    }

    std::optional<RegexMatch> best;
    for (const QString &pattern : armenianPresiding) {
        for (const RegexMatch &m : all(flat, pattern, true)) {
            // The panel of a court named in the genitive ("... դատարանի կազմ՝ X (նախագահող)") is the court
            // below's.
            if (matches(flat, armenianPanelBelow, true, m.location() - 80, m.location()))
                continue;
            if (!best || m.location() < best->location())
                best = m;
            break;
        }
    }
    if (best)
        return armenianNominative(grp(flat, best, 1));
    if (const auto m = last(flat, armenianJudge, true))
        return armenianNominative(grp(flat, m, 1));
    return {};
}

QString fixInitials(const QString &name)
{
    QString s = replaceAll(name, u"\\.\\s+(?=[А-ЯЁ\\x{0531}-\\x{0556}]\\.)"_qs, u"."_qs);
    s = replaceAll(s,
                   u"([А-ЯЁ\\x{0531}-\\x{0556}]\\.)(?=[А-ЯЁ\\x{0531}-\\x{0556}][а-яё\\x{0561}-\\x{0587}])"_qs,
                   u"$1 "_qs);
    return replaceAll(s, u"\\s{2,}"_qs, u" "_qs);
}

QString nominative(const QString &name)
{
    // The surname of a name in the genitive, either order: "Брумовой А.Б." is "Брумова А.Б.", "Брумова А.Б."
    // of a man is "Брумов А.Б.", "Кедрюка" is "Кедрюк". Surnames that do not decline stay.
    const auto m =
        first(name, u"^(?:([А-ЯЁ]\\.\\s?[А-ЯЁ]\\.)\\s?)?([А-ЯЁ][а-яё]+(?:-[А-ЯЁ][а-яё]+)?)(\\s.*)?$"_qs);
    if (!m)
        return name;
    const QString before = grp(name, m, 1);
    QString s = grp(name, m, 2);
    const QString after = grp(name, m, 3);
    struct Ending
    {
        const char16_t *pattern;
        const char16_t *replacement;
    };
    static const Ending endings[] = {
        {u"(ов|ев|ёв|ин|ын)ой$", u"$1а"},
        {u"([сц]к)ой$", u"$1ая"},
        {u"([сц]к)ого$", u"$1ий"},
        {u"(ов|ев|ёв|ин|ын)а$", u"$1"},
        {u"([бвгджзклмнпрстфхцчшщ])а$", u"$1"},
    };
    for (const Ending &e : endings) {
        const QString pattern = QString::fromUtf16(e.pattern);
        if (matches(s, pattern)) {
            s = replaceAll(s, pattern, QString::fromUtf16(e.replacement));
            break;
        }
    }
    return before.isEmpty() ? QString(s + after) : QString(before + u' ' + s);
}

} // namespace CaseParser
