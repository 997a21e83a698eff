/*
 * Finds the party phrases of Russian and Armenian court acts and splits them into plaintiff,
 * defendant, subject and the like. Each search hands the text to a matcher that is built on first
 * use from an opening pattern and a sequence of steps. Every matcher has a twin that spells out
 * the same phrase as one regular expression. The two share their opening and end constants but
 * repeat the middle, so a changed word, limit or group must be changed in both.
 */
#include "ClaimSearch.h"

#include "PhraseMatcher.h"

namespace ClaimSearch {

namespace {

using M = PhraseMatcher;

// Where a subject or an applicant's phrase ends: before the other participants, a sentence end (a full stop
// that is not an initial or a common abbreviation), a semicolon, the hearing details or the operative words.
const QString kPhraseEnd =
    uR"re((?=,\s*(?:при\s+участии|с\s+участием|треть|без\s+вызова|при\s+ведении|при\s+секретаре)|)re"_qs +
    ClaimSearch::sentenceStop() +
    uR"re(|;|,\s*(?:руководствуясь|(?:\p{L}+\s+)?дел[оа]\s+№)|\s+при\s+участии|\s+в\s+отсутстви|\s+в\s+судебное\s+заседание|\s+состо(?:ится|ятся)|\s+назначен|\s+будет\s+рассмотрен|,?\s+(?:УСТАНОВИЛ|ОПРЕДЕЛИЛ|ПОСТАНОВИЛ|РЕШИЛ|ՈՐՈՇԵՑ)|$))re"_qs;
// The lookahead opens in the first literal and closes in the last, which makes sentenceStop() one
// of its alternatives. A plain comma ends nothing here, so "ООО «А», ООО «Б»; суд" is kept whole
// up to the semicolon.
const QString kOthersEnd =
    uR"re((?=;|)re"_qs + ClaimSearch::sentenceStop() +
    uR"re(|,\s*при\s+участии|\s+при\s+участии|,?\s+(?:УСТАНОВИЛ|ОПРЕДЕЛИЛ|ПОСТАНОВИЛ)|$))re"_qs;
// Keeps an applicant from running over a second application: in "жалоба на заявление банка о
// признании долга" the try from "жалоба" fails and the one from "заявление" gives "банка".
const QString kOtherApplication = uR"re((?=заявлени|жалоб))re"_qs;
// Characters each of those can hold before.
const QString kPhraseEndChars = u"[,.;\\p{WhiteSpace}]"_qs;
const QString kOtherApplicationChars = u"[зЗжЖ]"_qs;

// "по иску" with any words that agree with it ("по встречному иску", "по административному исковому
// заявлению"), and the claim as the thing considered or read: "рассмотрев исковое заявление", "ознакомившись
// с исковым заявлением", "изучив заявление", "рассмотрению заявления", "исковые требования".
const QString kClaimOpening =
    uR"re((?:по\s+(?:\p{Ll}+(?:ому|ему)\s+){0,3}(?:заявлению|иску)|(?:рассмотре\p{L}*|изучи\p{L}*|ознакомившись\s+с|принят\p{L}*\s+к\s+производству)\s+(?:административн\p{L}*\s+)?(?:исков\p{L}*\s+)?(?:заявлени\p{L}*|иск(?:а|ом)?)|исков\p{L}*\s+требовани\p{L}*))re"_qs;
const QString kApplicationOpening = uR"re((?:заявлени[еюя]|жалоб[аеуы]))re"_qs;
const QString kOthersOpening = uR"re(треть[еиx]\s+лиц)re"_qs;
const QString kHyClaimOpening = uR"re(ըստ\s+(?:հայցի|դիմումի|բողոքի))re"_qs;

const QString kLetters = u"[\\p{L}]"_qs;

const M &claimMatcher()
{
    // In "по иску ООО «А» к заводу о взыскании долга, при участии" the groups are "ООО «А»",
    // "заводу", "о" and "взыскании долга"; the closing comma stays outside the match.
    static const M m(kClaimOpening,
                     M::seq({M::spaces(), M::group(1, M::dots(2, 400)), M::spaces(), M::text(u"к"_qs),
                             M::spaces(), M::group(2, M::dots(3, 400)), M::spaces(),
                             M::group(3, M::seq({M::text(u"о"_qs), M::chars(u"[б]"_qs, 0, 1)})), M::spaces(),
                             M::group(4, M::dots(3, 300)), M::look(0)}),
                     4, {{kPhraseEnd, kPhraseEndChars}});
    return m;
}

const M &applicationMatcher()
{
    // The negated set leaves out line breaks, as the dot in applicationPattern() does, and the
    // step stands for the part there that refuses "заявлени" and "жалоб" at each character. The
    // verb list is closed: an application for anything else is not found.
    static const M m(
        kApplicationOpening,
        M::seq({M::spaces(),
                M::group(1, M::chars(u"[^\\u000A-\\u000D\\u0085\\u2028\\u2029]"_qs, 3, 220, true, 1, true)),
                M::spaces(), M::text(u"о"_qs), M::spaces(),
                M::group(
                    2, M::alt({M::text(u"привлечении"_qs), M::text(u"признании"_qs), M::text(u"взыскании"_qs),
                               M::text(u"включении"_qs), M::text(u"исключении"_qs),
                               M::text(u"оспаривании"_qs), M::text(u"истребовании"_qs),
                               M::text(u"разрешении"_qs), M::text(u"утверждении"_qs),
                               M::text(u"отстранении"_qs), M::text(u"понуждении"_qs)})),
                M::spaces(), M::group(3, M::dots(3, 300)), M::look(0)}),
        3, {{kPhraseEnd, kPhraseEndChars}, {kOtherApplication, kOtherApplicationChars}});
    return m;
}

const M &othersMatcher()
{
    // The opening stops at "лиц", so the first step takes the ending of "лица" or "лицо". The
    // optional part swallows the standing formula: "третьи лица, не заявляющие самостоятельных
    // требований: ООО «Б»;" gives just "ООО «Б»".
    static const M m(
        kOthersOpening,
        M::seq({M::chars(u"[ао]"_qs, 0, 1), M::spaces(0), M::chars(u"[\\:,]"_qs, 0, 1), M::spaces(0),
                M::optional(
                    M::seq({M::chars(u"[,]"_qs, 0, 1), M::spaces(0), M::text(u"не"_qs), M::spaces(),
                            M::text(u"заявляющ"_qs), M::chars(kLetters, 0, M::unbounded), M::spaces(),
                            M::text(u"самостоятельн"_qs), M::chars(kLetters, 0, M::unbounded), M::spaces(),
                            M::text(u"требовани"_qs), M::chars(kLetters, 0, M::unbounded),
                            M::optional(M::seq({M::spaces(), M::text(u"относительно"_qs), M::spaces(),
                                                M::text(u"предмета"_qs), M::spaces(), M::text(u"спора"_qs)})),
                            M::spaces(0), M::chars(u"[\\:,]"_qs, 0, 1), M::spaces(0)})),
                M::group(1, M::dots(3, 250)), M::look(0)}),
        1, {{kOthersEnd, kPhraseEndChars}});
    return m;
}

const M &armenianClaimMatcher()
{
    // No lookahead is needed, because the subject ends on the word "մասին", which stays inside
    // group 4. With no third party named, group 3 has no range and the subject is still group 4.
    static const M m(
        kHyClaimOpening,
        M::seq({M::spaces(), M::group(1, M::dots(3, 200)), M::spaces(), M::text(u"ընդդեմ"_qs), M::spaces(),
                M::group(2, M::dots(3, 200)), M::chars(u"[՝,`]"_qs), M::spaces(0),
                M::optional(
                    M::seq({M::text(u"երրորդ"_qs), M::spaces(), M::text(u"անձ"_qs),
                            M::chars(kLetters, 0, M::unbounded), M::chars(u"[՝:]"_qs, 0, 1), M::spaces(0),
                            M::group(3, M::dots(3, 150)), M::chars(u"[,՝`]"_qs), M::spaces(0)})),
                M::group(4, M::seq({M::dots(3, 300), M::alt({M::seq({M::text(u"պահանջ"_qs),
                                                                     M::chars(kLetters, 0, M::unbounded),
                                                                     M::spaces(), M::text(u"մասին"_qs)}),
                                                             M::text(u"մասին"_qs)})}))}),
        4, {});
    return m;
}

} // namespace

std::optional<RegexMatch> claim(const QString &flat)
{
    return claimMatcher().find(flat);
}

std::optional<RegexMatch> application(const QString &flat)
{
    return applicationMatcher().find(flat);
}

std::optional<RegexMatch> thirdParties(const QString &flat)
{
    return othersMatcher().find(flat);
}

std::optional<RegexMatch> armenianClaim(const QString &flat)
{
    return armenianClaimMatcher().find(flat);
}

QString claimPattern()
{
    // Each lazy quantifier takes the shortest text that lets the rest match, so the plaintiff ends
    // at the first separate "к" from which a subject can still be reached.
    return kClaimOpening + uR"re(\s+(.{2,400}?)\s+к\s+(.{3,400}?)\s+(об?)\s+(.{3,300}?))re"_qs + kPhraseEnd;
}

QString applicationPattern()
{
    return kApplicationOpening +
           uR"re(\s+((?:(?!заявлени|жалоб).){3,220}?)\s+о\s+(привлечении|признании|взыскании|включении|исключении|оспаривании|истребовании|разрешении|утверждении|отстранении|понуждении)\s+(.{3,300}?))re"_qs +
           kPhraseEnd;
}

QString thirdPartiesPattern()
{
    return kOthersOpening +
           uR"re([ао]?\s*[:,]?\s*(?:,?\s*не\s+заявляющ\p{L}*\s+самостоятельн\p{L}*\s+требовани\p{L}*(?:\s+относительно\s+предмета\s+спора)?\s*[:,]?\s*)?(.{3,250}?))re"_qs +
           kOthersEnd;
}

QString armenianClaimPattern()
{
    return kHyClaimOpening +
           uR"re(\s+(.{3,200}?)\s+ընդդեմ\s+(.{3,200}?)[՝,`]\s*(?:երրորդ\s+անձ\p{L}*[՝:]?\s*(.{3,150}?)[,՝`]\s*)?(.{3,300}?(?:պահանջ\p{L}*\s+մասին|մասին)))re"_qs;
}

// The look-behinds refuse a stop after an initial or a listed abbreviation: the last one in "И.И.
// " is passed over, while the one in "долга. Суд" counts. Whitespace must follow, so "12.05" holds
// no stop. This runs while the constants above are being initialised, so it must not use them.
QString sentenceStop()
{
    return uR"re((?<!\s\p{L})(?<!\.\p{L})(?<![\s(]ст|[\s(]ул|\sим|\sкв|\sпр|\sтел|\sруб|\sкоп|\sгг)\.\s)re"_qs;
}

} // namespace ClaimSearch
