#include "CaseParser.h"

namespace CaseParser {

namespace {

const QString capitalKinds =
    u"(?<!\\p{L})(СУДЕБНОЕ ИЗВЕЩЕНИЕ|ОПРЕДЕЛЕНИЕ|РЕШЕНИЕ|ПОСТАНОВЛЕНИЕ|ПРИГОВОР|ИЗВЕЩЕНИЕ|"
    u"ПОВЕСТКА|УВЕДОМЛЕНИЕ|ՈՐՈՇՈՒՄ|ԴԱՏԱՎՃԻՌ|ՎՃԻՌ|ԾԱՆՈՒՑՈՒՄ)(?!\\p{L})"_qs;
// What the act is about, right after its kind ("об отложении судебного разбирательства"); it stops before
// the place, a date, the case line or a word in capitals.
const QString kindSubject =
    u"^\\s*((?:об?|о)\\s+[а-яё ,]{4,90}?)(?=\\s+(?:г\\.|город|\\d|Дело|дело|№|[А-ЯЁ]{2,})|$)"_qs;
const QString ordinaryKinds =
    u"(?<!\\p{L})(Определение|Решение|Постановление|Приговор|Извещение|Որոշում)(?!\\p{L})"_qs;

constexpr qsizetype capitalKindWindow = 3000;
constexpr qsizetype subjectWindow = 140;
constexpr qsizetype ordinaryKindWindow = 1500;

// Name in the nominative, after "Судья" or "Председательствующий": the last one is the signature.
const QString signedBy[] = {
    u"[Сс]удья\\s*[:\\-–]?\\s*([А-ЯЁ]\\.\\s?[А-ЯЁ]\\.\\s?[А-ЯЁ][а-яё]+(?:-[А-ЯЁ][а-яё]+)?)"_qs,
    u"[Сс]удья\\s*[:\\-–]?\\s*([А-ЯЁ][а-яё]+(?:-[А-ЯЁ][а-яё]+)?\\s+[А-ЯЁ]\\.\\s?[А-ЯЁ]\\.)"_qs,
    u"[Пп]редседательствующий\\s*(?:судья)?\\s*[:\\-–]?\\s*([А-ЯЁ]\\.\\s?[А-ЯЁ]\\.\\s?[А-ЯЁ][а-яё]+(?:-[А-ЯЁ][а-яё]+)?)"_qs,
};
// Name in the genitive, in the opening "в составе судьи ...": the first one counts.
const QString composedOf[] = {
    u"в\\s+составе[:\\s]+(?:председательствующего\\s+)?(?:судьи\\s+)?([А-ЯЁ][а-яё]+(?:-[А-ЯЁ][а-яё]+)?\\s+[А-"
    u"ЯЁ]\\."
    u"\\s?[А-ЯЁ]\\.)"_qs,
    u"[Сс]удьи\\s+([А-ЯЁ][а-яё]+(?:-[А-ЯЁ][а-яё]+)?\\s+[А-ЯЁ]\\.\\s?[А-ЯЁ]\\.)"_qs,
    u"[Пп]редседательствующего\\s+(?:судьи\\s+)?([А-ЯЁ][а-яё]+(?:-[А-ЯЁ][а-яё]+)?\\s+[А-ЯЁ]\\.\\s?[А-ЯЁ]\\.)"_qs,
    u"в\\s+составе[:\\s]+(?:председательствующего\\s+)?(?:судьи\\s+)?([А-ЯЁ]\\.\\s?[А-ЯЁ]\\.\\s?[А-ЯЁ][а-яё]+"
    u"(?:-[А-ЯЁ]"
    u"[а-яё]+)?)"_qs,
};
const QString armenianJudge =
    u"դատավոր\\p{L}*\\s*[՝:\\-–]?\\s*([\\x{0531}-\\x{0556}]\\.\\s?[\\x{0531}-\\x{0556}][\\x{0531}-"
    u"\\x{0556}\\x{0561}-\\x{0587}]+)"_qs;

} // namespace

QString actType(const QString &flat)
{
    const qsizetype length = flat.size();
    const qsizetype w = std::min(length, capitalKindWindow);
    if (w > 0) {
        if (const auto m = first(flat, re(capitalKinds), 0, w)) {
            const QString kind = capitalized(grp(flat, m, 1).toLower());
            const qsizetype e = m->end();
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
        if (const auto m = first(flat, re(ordinaryKinds), 0, o))
            return grp(flat, m, 1);
    }
    return {};
}

QString judge(const QString &flat)
{
    if (flat.isEmpty())
        return {};
    // A pattern earlier in the order wins even when a later one matches earlier in the text.
    for (const QString &pattern : signedBy) {
        if (const auto m = last(flat, pattern))
            return fixInitials(grp(flat, m, 1));
    }
    for (const QString &pattern : composedOf) {
        if (const auto m = first(flat, pattern))
            return nominative(fixInitials(grp(flat, m, 1)));
    }
    if (const auto m = last(flat, armenianJudge, true)) {
        QString name = properCase(grp(flat, m, 1));
        if (name.endsWith(u"յանի"))
            name.chop(1);
        return fixInitials(name);
    }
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
    // Only a female surname in the genitive followed by its initials changes: "Брумовой А.Б." is "Брумова
    // А.Б.".
    if (const auto m = first(name, u"^([А-ЯЁ][а-яё]+(?:ов|ев|ин|ын))ой(\\s.*)$"_qs))
        return grp(name, m, 1) + u'а' + grp(name, m, 2);
    if (const auto m = first(name, u"^([А-ЯЁ][а-яё]+)ской(\\s.*)$"_qs))
        return grp(name, m, 1) + u"ская" + grp(name, m, 2);
    return name;
}

} // namespace CaseParser
