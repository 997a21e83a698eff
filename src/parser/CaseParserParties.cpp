// Plaintiff, defendant, third parties and the subject of the case.
#include "CaseParser.h"

#include "ClaimSearch.h"

namespace CaseParser {

namespace {

// ---- Labelled heading lines ----

const QString kPlaintiffLine =
    uR"re(^(?:Истец|Истцы|Заявитель|Заявители|Взыскатель|Հայցվոր\p{L}*|Դիմող\p{L}*)\s*[:՝\-–]\s*(.{3,})$)re"_qs;
const QString kDefendantLine =
    uR"re(^(?:Ответчик|Ответчики|Должник|Заинтересованное лицо|Պատասխանող\p{L}*)\s*[:՝\-–]\s*(.{3,})$)re"_qs;
const QString kOthersLine = uR"re(^(?:Третье лицо|Третьи лица|Երրորդ անձ\p{L}*)\s*[:՝\-–]\s*(.{3,})$)re"_qs;

// ---- Bankruptcy ----

const QString kBankruptcyWord =
    uR"re(банкрот|несостоятельн|реестр\p{L}*\s+требований\s+кредиторов|սնանկ)re"_qs;
// Where the debtor's name follows: the case's name, or the debtor named by its role ("требований кредиторов
// должника ООО «Кедр»").
const QString kBankruptcyMarker =
    uR"re((?:несостоятельности\s*\(?\s*банкротстве\s*\)?|о\s+банкротстве)\s+(?:гражданина\s+|гражданки\s+|должника\s*[:\-–]?\s*)?|(?<!\p{L})должника\s*[:\-–]?\s*(?:гражданина\s+|гражданки\s+)?)re"_qs;
// An organisation (legal form, an optional short prefix, a name in guillemets) or a person (full name, or
// surname and initials), optionally an individual entrepreneur.
const QString kDebtorBody =
    uR"re(((?:(?:ООО|АО|ПАО|ЗАО|ОАО|НАО|АКБ|КБ|ГУП|МУП|ФГУП|ТСЖ|ЖСК|СНТ|ООО\s+КБ|[Оо]бщества?\s+с\s+ограниченной\s+ответственностью|(?:[Зз]акрытого\s+|[Оо]ткрытого\s+|[Пп]убличного\s+|[Нн]епубличного\s+)?[Аа]кционерного\s+общества)\s*(?:[А-ЯЁA-Z]{1,6}\s*)?(?:«[^»]{1,90}»|"[^"]{1,90}"))|(?:индивидуального\s+предпринимателя\s+)?[А-ЯЁ][а-яё\-]+\s+(?:[А-ЯЁ][а-яё\-]+\s+[А-ЯЁ][а-яё\-]+(?:\s+(?:оглы|кызы|улы))?|[А-ЯЁ]\.\s?[А-ЯЁ]\.)))re"_qs;
const QString kDebtorName = u"^"_qs + kDebtorBody;
const QString kRecognition = uR"re(о\s+признании\s+(?:гражданина\s+|гражданки\s+)?)re"_qs + kDebtorBody +
                             uR"re((?:\s*\([^()]{0,300}\))?\s+несостоятельн)re"_qs;
// A creditor's claim to be entered in the register: "требование АО «Кедр» (ИНН ...) о включении в реестр".
const QString kCreditorClaim = uR"re((?<!\p{L})требовани[ея]\s+)re"_qs + kDebtorBody +
                               uR"re((?:\s*\([^()]{0,300}\))?\s+о\s+включении)re"_qs;
const QString kLiability = uR"re(^(.{3,250}?)\s+к\s+(?:субсидиарной|гражданско-правовой|солидарной))re"_qs;

// ---- Complaint under article 125 of the Criminal Procedure Code ----

const QString kArticle125 = uR"re(ст(?:\.|атьи|атье|атьей)\s*125\s+УПК)re"_qs;
const QString kComplaintObject =
    uR"re(125\s+УПК\s*(?:РФ|Российской\s+Федерации)?\s*,?\s*на\s+(.{3,220}?)(?=,|)re"_qs +
    ClaimSearch::sentenceStop() + uR"re(|;|$))re"_qs;
const QString kComplainant =
    uR"re([Жж]алоб[уаеы]\s+(?:заявител[яь]\s+)?(?:адвоката\s+[А-ЯЁ][а-яё]+\s+[А-ЯЁ]\.\s?[А-ЯЁ]\.\s*,?\s*(?:в\s+интересах\s+)?)?([А-ЯЁ][а-яё\-]+\s+[А-ЯЁ]\.\s?[А-ЯЁ]\.))re"_qs;

// ---- Criminal case ----

const QString kAccused =
    uR"re(в\s+отношении\s+([А-ЯЁ][а-яё\-]+\s+(?:[А-ЯЁ][а-яё]+\s+[А-ЯЁ][а-яё]+(?:\s+(?:оглы|кызы|улы))?|[А-ЯЁ]\.\s?[А-ЯЁ]\.)))re"_qs;
// A case under the Code of Administrative Offences.
const QString kOffenceCase =
    uR"re(КоАП|Кодекс\p{L}*\s+(?:Российской\s+Федерации\s+)?об\s+административных\s+правонарушениях|дел\p{L}*\s+об\s+административном\s+правонарушении)re"_qs;
const QString kAccusedOrganisation = uR"re(в\s+отношении\s+)re"_qs + kDebtorBody;
const QString kOffenceArticle =
    uR"re(предусмотренн\p{L}*\s+(.{3,90}?(?:КоАП\s*РФ|КоАП|Кодекса\s+Российской\s+Федерации\s+об\s+административных\s+правонарушениях)))re"_qs;
const QString kCriminalArticle =
    uR"re(предусмотренн\p{L}*\s+(.{3,90}?(?:УК\s*РФ|Уголовного\s+кодекса(?:\s+Российской\s+Федерации)?)))re"_qs;

// ---- Armenian claims ----

const QString kHyClaimWords = uR"re(պահանջ\p{L}*\s+մասին)re"_qs;
const QString kHyTitle = uR"re(([^.՝]{3,200}?պահանջ\p{L}*\s+մասին))re"_qs;

// Where a party's name ends inside a claim phrase: the next participant, the branch it acts through, the
// town after its name.
const QString kPartyEnd =
    uR"re(\s*,?\s*(?:треть\p{L}*\s+лиц|иные\s+лица|иным\s+лицам|при\s+участии|с\s+участием|в\s+лице\s|поданн\p{L}*\s+в\s+интересах)|\s*,\s*г\.\s*\p{Lu})re"_qs;
const QString kThirdInClaim = uR"re(треть\p{L}*\s+лиц\p{L}*\s*[:,]?\s*(.{3,}))re"_qs;
// "X обратился в суд с иском к Y о ...": the plaintiff is the sentence before the verb.
const QString kFiling =
    uR"re((?<!\p{L})обратил(?:ся|ась|ось|ись)\s+(?:в\s+[^.;]{3,150}?\s+)?с\s+(?:административным\s+)?(?:иском|исковым\s+заявлением)\s+к\s+)re"_qs;
// A sentence's end; the full stop of an initial ("А.Е.") is none.
const QString kSentenceStart =
    uR"re((?:(?<![\s.]\p{Lu})\.|[;:!?]|УСТАНОВИЛ\p{L}*|установил\p{L}*)\s*(?=\p{Lu}))re"_qs;
const QString kFiledAgainst = uR"re(^(.{3,400}?)(?=\s+об?\s|,\s*(?:в\s+котор|просит|указав)|)re"_qs +
                              ClaimSearch::sentenceStop() + uR"re(|;|$))re"_qs;
const QString kPartyLabel = uR"re(^(?:административный\s+)?(?:истец|истица|заявитель)\s+)re"_qs;
// The Armenian claim with the plaintiff before the claim's word: "ըստ X-ի հայցի ընդդեմ Y".
const QString kHyClaimOwner =
    uR"re(ըստ\s+((?:[^՝,:;`().]|(?<=\s\p{Lu})\.){3,120}?)\s+(?:հայցի|դիմումի)\s+ընդդեմ\s+((?:[^՝,:;`().]|(?<=\s\p{Lu})\.){3,200}))re"_qs;
constexpr qsizetype kFilingReach = 300;
// "по иску X о взыскании ..." with no defendant named: the plaintiff alone (a few words, so it cannot run
// on).
const QString kClaimWithoutDefendant =
    uR"re(по\s+(?:исковому\s+)?(?:заявлению|иску)\s+((?:[^\s.,;:]+\s+){0,8}?[^\s.,;:]+)\s+об?\s)re"_qs;
// A party named by its role in the trial is another case's claim ("по иску ответчика к ...").
const QString kRoleNotName =
    uR"re(^(?:истц\p{L}*|ответчик\p{L}*|заявител\p{L}*|должник\p{L}*|треть\p{L}*\s+лиц\p{L}*|кредитор\p{L}*)(?:\s|$))re"_qs;
// A role written before the party's name ("к ответчику ООО «Кедр»"): the role goes, the name stays.
const QString kRoleBeforeName =
    uR"re(^(?:административн\p{L}*\s+)?(?:истц\p{L}*|ответчик\p{L}*|заявител\p{L}*|должник\p{L}*|взыскател\p{L}*)\s+(?=\p{Lu}|«|"))re"_qs;
// "о привлечении X к административной ответственности": the one to be held liable.
const QString kHeldLiable =
    uR"re((?<!\p{L})о\s+привлечении\s+((?:(?!\sк\s)[^;]){3,250}?)\s+к\s+(?:административной|субсидиарной|гражданско-правовой|солидарной|дисциплинарной|материальной)\s+ответственности)re"_qs;
// The Armenian accused: "մեղադրյալ X-ի վերաբերյալ", "X-ը ներգրավվել է որպես մեղադրյալ".
const QString kHyAccused =
    uR"re((?:մեղադրյալ|ամբաստանյալ|դատապարտյալ|արդարացված)\s+((?:\p{Lu}\p{Ll}+\s+){1,2}\p{Lu}\p{Ll}+?)(?:-?ի|-?յի)\s+(?:վերաբերյալ|նկատմամբ|գործով))re"_qs;
const QString kHyAccusedNamed =
    uR"re(((?:\p{Lu}\p{Ll}+\s+){1,2}\p{Lu}\p{Ll}+?)(?:ը|ն)\s+ներգրավվել\s+է\s+որպես\s+(?:մեղադր|ամբաստան))re"_qs;
// "X-ի վերաբերյալ ... քրեական գործը": the person a criminal case is about, without a role before the name.
const QString kHyCaseAbout =
    uR"re(((?:\p{Lu}\p{Ll}+\s+){1,2}\p{Lu}\p{Ll}+?)(?:-?ի|-?յի)\s+վերաբերյալ[՝,]?\s+(?:[^.։]{0,160}?\s)?քրեական\s+գործ)re"_qs;
// The accused named by the role the trial gives them: "осужденного Ш.", "подсудимой Брумовой А.Б.".
const QString kAccusedByRole =
    uR"re((?<!\p{L})(?:осужденн|обвиняем|подсудим|оправданн)(?:ого|ой|ому|ый|ая)\s+((?:[А-ЯЁ][а-яё\-]+\s+(?:[А-ЯЁ][а-яё]+\s+[А-ЯЁ][а-яё]+(?:\s+(?:оглы|кызы|улы))?|[А-ЯЁ]\.\s?[А-ЯЁ]\.))|[А-ЯЁ]\.(?!\s?[А-ЯЁ]\.)))re"_qs;
// A challenged act of a body: "заявление X об оспаривании решения Y от ...". The applicant is the claimant,
// the body that made the act the respondent.
const QString kContested =
    uR"re((?<!\p{L})об?\s+(?:оспаривании|признании\s+(?:незаконн|недействительн)\p{L}*)\s+(?:(?:ненормативного\s+правового\s+акта|решени\p{L}*|постановлени\p{L}*|предписани\p{L}*|приказ\p{L}*|распоряжени\p{L}*|действи\p{L}*|бездействи\p{L}*|уведомлени\p{L}*)(?:,?\s+(?:и|или)\s+|\s*,\s*)?)+\s*)re"_qs;
const QString kContestedBodyEnd =
    uR"re(\s+от\s+\d|\s+(?:№|N)\s*\d|\s+по\s+жалоб|\s+в\s+части|\s+об?\s|\s+которым|,|;|\.\s|\.$)re"_qs;
const QString kApplicationWord = uR"re((?<!\p{L})(?:заявлени\p{L}*|жалоб\p{L}*)\s+)re"_qs;
// "о взыскании с X в пользу Y", "с X и Y в пользу Z взыскано": the one who pays and the one paid.
const QString kOrganisationName =
    uR"re((?:(?:ООО|АО|ПАО|ЗАО|ОАО|НАО|АКБ|КБ|ГУП|МУП|ФГУП|ТСЖ|ЖСК|СНТ|ИП)\s*(?:[А-ЯЁA-Z]{1,6}\s*)?(?:«[^»]{1,90}»|"[^"]{1,90}")|(?:\p{Ll}+\s+){1,4}(?:«[^»]{1,90}»|"[^"]{1,90}")))re"_qs;
const QString kPartyName =
    u"(?:"_qs + kOrganisationName +
    uR"re(|[А-ЯЁ][а-яё\-]+\s+(?:[А-ЯЁ][а-яё\-]+\s+[А-ЯЁ][а-яё\-]+(?:\s+(?:оглы|кызы|улы))?|[А-ЯЁ]\.\s?[А-ЯЁ]\.|<?ФИО\d+>?)))re"_qs;
const QString kPaidBy = uR"re((?<!\p{L})с\s+()re"_qs + kPartyName + uR"re((?:\s*(?:,|\sи)\s+)re"_qs +
                        kPartyName + uR"re()*)\s+(?:солидарно\s+)?в\s+пользу\s+()re"_qs + kPartyName +
                        u")"_qs;

// "по заявлению Y о взыскании с X ...": the applicant is owed, the one to pay answers (a court order names
// no defendant: its debtor is one).
const QString kRecoveryFrom =
    uR"re([Пп]о\s+(?:исковому\s+)?(?:заявлению|иску)\s+([^.;:]{3,250}?)\s+о\s+взыскании\s+(?:солидарно\s+)?с\s+()re"_qs +
    kPartyName + u")"_qs;

// An organisation the opening names as the applicant with no respondent after it: "По заявлению общества ...
// «Кедр» (г. Кедровск) возбуждено ...".
const QString kApplicantOrganisation =
    uR"re([Пп]о\s+(?:исковому\s+)?(?:заявлению|иску)\s+()re"_qs + kOrganisationName + u")(?!\\s+к\\s)"_qs;
// "Отказать X в удовлетворении исковых требований": the claimant refused, in the dative.
const QString kRefused = uR"re([Оо]тказать\s+()re"_qs + kPartyName +
                         uR"re()(?:\s+в\s+лице\s+[^.;]{0,200}?)?\s+в\s+удовлетворении)re"_qs;
// The appearance list names an organisation by its role: "от ответчика: ЗАО «Лес» (не явился)".
const QString kAppeared =
    uR"re((?<!\p{L})от\s+(истца|ответчика|заявителя)\s*[:\-–]\s*((?:ООО|АО|ПАО|ЗАО|ОАО|НАО|АКБ|КБ|ГУП|МУП|ФГУП|ТСЖ|ЖСК|СНТ)\s*(?:[А-ЯЁA-Z]{1,6}\s*)?(?:«[^»]{1,90}»|"[^"]{1,90}")))re"_qs;
// "X-ն (այսուհետ՝ Հայցվոր)": the party as the act itself defines it.
const QString kHyDefined =
    uR"re(((?:«[^»]{1,80}»\s*\p{Lu}{2,5})|(?:\p{Lu}\p{Ll}+\s+){1,2}\p{Lu}\p{Ll}+?)(?:-?(?:ն|ը|ի|ին|յի))?\s*\(\s*այսուհետ՝?\s*(Հայցվոր|Պատասխանող|Դիմող)\p{L}*\s*\))re"_qs;

// "ըստ հայցի X ընդդեմ Y" with no subject after it.
const QString kHyClaimBare =
    uR"re(ըստ\s+(?:հայցի|դիմումի)\s+((?:[^՝,:;`().]|(?<=\s\p{Lu})\.|\([^()]{0,80}\)){3,160}?)\s+ընդդեմ\s+((?:[^՝,:;`().]|(?<=\s\p{Lu})\.){3,200}))re"_qs;

// An Armenian party with its case ending: a name in guillemets with its legal form ("«Կեդր» ՍՊԸ-ի"), or a
// person's two or three names, the last one carrying the ending.
// A body named after the state or a place ("Հայաստանի Հանրապետության պետական եկամուտների կոմիտեի"):
// capitalised words in the genitive and the common nouns after them, the last one carrying the ending.
QString hyParty(const QString &ending)
{
    return uR"re(((?:«[^»]{1,80}»\s*\p{Lu}{2,5})|(?:\p{Lu}\p{Ll}+(?:ի|ան)\s+){1,2}(?:\p{Ll}+\s+){1,4}\p{Ll}+?|(?:\p{Lu}\p{Ll}+\s+){1,2}\p{Lu}\p{Ll}+?|ՀՀ(?:\s+\p{Ll}+){1,5}?))re"_qs +
           ending;
}
// "ուսումնասիրելով X-ի հայցադիմումն ընդդեմ Y-ի": the claim as the thing studied.
const QString kHyStudiedClaim =
    uR"re((?:[Ււ]սումնասիրելով|[Քք]ննարկելով|[Քք]ննելով)\s+)re"_qs + hyParty(u"-?ի"_qs) +
    uR"re(\s+(?:հայցադիմում|հայց|դիմում)\p{L}*\s+ընդդեմ\s+)re"_qs + hyParty(u"(?:-?ի)?(?=[՝,:;.\\s])"_qs);
// "X-ի դիմումը Y-ին սնանկ ճանաչելու մասին", and the operative "Y-ին ճանաչել սնանկ".
const QString kHyBankruptcyApplication = hyParty(u"-?ի"_qs) +
                                         uR"re((?:\s*\([^()]{0,80}\))?\s+դիմում\p{L}*՝?\s+)re"_qs +
                                         hyParty(u"-?ին\\s+սնանկ\\s+ճանաչ"_qs);
// "X-ը (X-ն) ... դիմել է դատարան": the applicant is the subject of the sentence.
const QString kHyApplied =
    hyParty(u"-?(?:ը|ն)"_qs) +
    uR"re((?:\s*\([^()]{0,80}\))?[\s,](?:[^.։]{0,80}?\s)?դիմել\s+է\s+(?:[Դդ]ատարան|[Դդ]ատարանին))re"_qs;
const QString kHyBankrupt = hyParty(u"-?ին\\s+(?:սնանկ\\s+ճանաչ\\p{L}*|ճանաչ\\p{L}*\\s+սնանկ)"_qs);

bool roleNotName(const QString &party)
{
    return matches(party, kRoleNotName, true);
}

// A party cut at the clause that ends it, and at a parenthesis it opens and never closes.
QString party(const QString &text)
{
    QString s = text;
    if (const auto m = first(s, kPartyEnd, true))
        s.truncate(m->location());
    qsizetype depth = 0;
    qsizetype open = -1;
    for (qsizetype i = 0; i < s.size(); ++i) {
        if (s.at(i) == u'(') {
            if (depth++ == 0)
                open = i;
        } else if (s.at(i) == u')' && depth > 0) {
            --depth;
        }
    }
    if (depth > 0)
        s.truncate(open);
    // One word in parentheses inside a name belongs to it ("крестьянского (фермерского) хозяйства",
    // "Республики Саха (Якутия)"); clean() would take it for a remark.
    static const QString inner = uR"re((?<=\p{L})\s\((\p{L}+(?:-\p{L}+)?)\)(?=\s+[\p{L}«"]))re"_qs;
    s = replaceAll(s, inner, u" \uE000$1\uE001"_qs);
    // A list of parties keeps 240 characters for each of them.
    const qsizetype count = 1 + all(s, uR"re(,\s+(?=\p{Lu}|«))re"_qs).size();
    QString out = clean(s, int(240 * std::min<qsizetype>(count, 4)));
    out.replace(QChar(0xE000), u'(').replace(QChar(0xE001), u')');
    return out;
}

QString withoutRole(const QString &text)
{
    if (const auto m = first(text, kRoleBeforeName, true))
        return text.mid(m->end());
    return text;
}

// A date is never a party: a phrase cut too early ("решения от 3 мая 2025 года") leaves only the date.
bool dateNotName(const QString &value)
{
    static const QString date =
        uR"re(^(?:от\s+)?(?:«?\d{1,2}»?\s+\p{L}+|\d{1,2}\.\d{1,2})\.?\s*\d{2,4}(?:\s*(?:года|г)\.?)?$)re"_qs;
    return matches(value.trimmed(), date, true);
}

void setIfEmpty(QString &field, const QString &value)
{
    if (field.isEmpty() && !dateNotName(value))
        field = value;
}

// A person first named by initials ("Ս. Կարապետյան", "Брумов А.Б.") takes the full name a later phrase gives
// the same person: the same surname, the given names beginning with those initials.
void setOrFuller(QString &field, const QString &value)
{
    if (dateNotName(value))
        return;
    if (field.isEmpty()) {
        field = value;
        return;
    }
    static const QString initialsFirst = uR"re(^((?:\p{Lu}\.\s?){1,2})(\p{Lu}[\p{Ll}\-]+)$)re"_qs;
    static const QString surnameFirst = uR"re(^(\p{Lu}[\p{Ll}\-]+)\s+((?:\p{Lu}\.\s?){1,2})$)re"_qs;
    QString surname;
    QString initials;
    if (const auto m = first(field, initialsFirst)) {
        initials = grp(field, m, 1);
        surname = grp(field, m, 2);
    } else if (const auto n = first(field, surnameFirst)) {
        surname = grp(field, n, 1);
        initials = grp(field, n, 2);
    } else {
        return;
    }
    QStringList words = value.split(u' ', Qt::SkipEmptyParts);
    if (words.size() < 2 || words.size() > 4 || !words.contains(surname))
        return;
    words.removeOne(surname);
    const QString letters = QString(initials).remove(u'.').remove(u' ');
    for (qsizetype i = 0; i < letters.size(); ++i) {
        if (i >= words.size() || words.at(i).size() < 2 || words.at(i).at(0) != letters.at(i))
            return;
    }
    field = value;
}

void labelledLines(const QStringList &lines, ParsedAct &r)
{
    const struct
    {
        const QString &pattern;
        QString ParsedAct::*field;
    } labels[] = {
        {kPlaintiffLine, &ParsedAct::plaintiff},
        {kDefendantLine, &ParsedAct::defendant},
        {kOthersLine, &ParsedAct::others},
    };
    const qsizetype count = std::min<qsizetype>(lines.size(), 120);
    for (qsizetype i = 0; i < count; ++i) {
        const QString &line = lines.at(i);
        for (const auto &label : labels) {
            QString &field = r.*label.field;
            if (!field.isEmpty())
                continue;
            // A value too long for a name is a sentence that begins with the role ("Դիմողը՝ ... դիմել է");
            // one without a capital or a quoted name is what the party said in a record of the sitting.
            const auto m = first(line, label.pattern, true);
            if (m && characters(grp(line, *m, 1)) <= 240 && matches(grp(line, *m, 1), u"[\\p{Lu}«\"]"_qs))
                field = clean(grp(line, *m, 1), 240);
        }
    }
}

QString debtorOf(const QString &flat)
{
    const Pattern name = re(kDebtorName, false);
    for (const RegexMatch &marker : all(flat, kBankruptcyMarker, true)) {
        const qsizetype e = marker.end();
        if (const auto m = first(flat, name, e, e + 200))
            return fixInitials(grp(flat, *m, 1));
    }
    if (const auto m = first(flat, kRecognition, true))
        return fixInitials(grp(flat, *m, 1));
    return {};
}

void bankruptcy(const QString &flat, ParsedAct &r)
{
    if (!matches(flat, kBankruptcyWord, true))
        return;
    const QString debtor = debtorOf(flat);

    if (const auto m = ClaimSearch::application(flat)) {
        const QString applicant = clean(grp(flat, *m, 1), 160);
        const QString verb = grp(flat, *m, 2);
        const QString object = grp(flat, *m, 3);
        setIfEmpty(r.plaintiff, partyNominative(applicant, GramCase::genitive));
        // An application to hold someone liable names that person before "к субсидиарной ...".
        if (r.defendant.isEmpty() && verb.toLower() == u"привлечении"_qs) {
            if (const auto liable = first(object, kLiability, true))
                r.defendant = partyNominative(clean(grp(object, *liable, 1), 240), GramCase::genitive);
        }
        setIfEmpty(r.title, clean(u"о "_qs + verb + u' ' + object, 240));
    }

    if (r.plaintiff.isEmpty()) {
        if (const auto m = first(flat, kCreditorClaim, false))
            r.plaintiff = partyNominative(clean(grp(flat, m, 1), 160), GramCase::genitive);
    }

    if (debtor.isEmpty())
        return;
    if (r.title.isEmpty())
        r.title = u"о несостоятельности (банкротстве) "_qs + debtor;
    else if (!r.title.toLower().contains(u"банкрот"_qs))
        r.title = r.title + u" (банкротство "_qs + debtor + u')';
    // The debtor answers every application in its case that names no other respondent.
    setIfEmpty(r.defendant, partyNominative(debtor, GramCase::genitive));
}

void claim(const QString &flat, ParsedAct &r)
{
    if (!r.title.isEmpty() && !r.plaintiff.isEmpty() && !r.defendant.isEmpty())
        return;
    const bool hadTitle = !r.title.isEmpty();
    // A phrase that turns out to be some other request gives way to the next claim phrase of the act.
    qsizetype from = 0;
    for (int tries = 0; tries < 4 && from < flat.size(); ++tries) {
        const QString rest = from == 0 ? flat : flat.mid(from);
        const auto m = ClaimSearch::claim(rest);
        if (!m)
            break;
        const QString plaintiff = party(withoutRole(grp(rest, *m, 1)));
        const QString defendant = withoutRole(grp(rest, *m, 2));
        // "заявление X об участии в заседании ... к ...": a subject before the "к" is some other request.
        const QString unquoted = replaceAll(plaintiff, uR"re(«[^»]*»|"[^"]*")re"_qs, QString());
        // A table of cases ("|" between the columns) names many cases' parties, none of them this act's.
        if (roleNotName(plaintiff) || roleNotName(party(defendant)) || plaintiff.contains(u'|') ||
            defendant.contains(u'|') || matches(unquoted, uR"re(\sоб?\s)re"_qs)) {
            from += std::max<qsizetype>(m->range(1).location, m->location() + 1);
            continue;
        }
        setOrFuller(r.plaintiff, partyNominative(plaintiff, GramCase::genitive));
        setOrFuller(r.defendant, partyNominative(party(defendant), GramCase::dative));
        // "к Y третье лицо: Z о ...": the third party sits between the defendant and the subject.
        if (const auto third = first(defendant, kThirdInClaim, true))
            setIfEmpty(r.others, party(grp(defendant, third, 1)));
        if (!hadTitle)
            r.title = clean(grp(rest, *m, 3) + u' ' + grp(rest, *m, 4), 240);
        return;
    }
    if (const auto alone = first(flat, kClaimWithoutDefendant, true)) {
        const QString plaintiff = party(grp(flat, alone, 1));
        if (!roleNotName(plaintiff) && !matches(plaintiff, u"\\sк\\s"_qs))
            setIfEmpty(r.plaintiff, partyNominative(plaintiff, GramCase::genitive));
    }
    if (const auto organisation = first(flat, kApplicantOrganisation, false))
        setIfEmpty(r.plaintiff, partyNominative(clean(grp(flat, organisation, 1), 240), GramCase::genitive));
}

// Parties the rest of the act names by what it says of them: the one refused, the one held liable, an
// organisation the appearance list names by its role.
void namedByRole(const QString &flat, ParsedAct &r)
{
    if (r.plaintiff.isEmpty()) {
        if (const auto m = first(flat, kRefused, false))
            r.plaintiff = partyNominative(clean(grp(flat, m, 1), 240), GramCase::dative);
    }
    if (r.defendant.isEmpty()) {
        if (const auto m = first(flat, kHeldLiable, true)) {
            const QString liable = party(grp(flat, m, 1));
            if (!roleNotName(liable) && !matches(liable, ClaimSearch::sentenceStop()))
                r.defendant = partyNominative(liable, GramCase::genitive);
        }
    }
    for (const RegexMatch &m : all(flat, kAppeared, true)) {
        const bool claimant = grp(flat, m, 1).toLower() != u"ответчика"_qs;
        setIfEmpty(claimant ? r.plaintiff : r.defendant, clean(grp(flat, m, 2), 240));
    }
}

void armenianDefined(const QString &flat, ParsedAct &r)
{
    if (!r.plaintiff.isEmpty() && !r.defendant.isEmpty())
        return;
    for (const RegexMatch &m : all(flat, kHyDefined, false)) {
        const QString role = grp(flat, m, 2);
        setIfEmpty(role == u"Պատասխանող"_qs ? r.defendant : r.plaintiff, hyNominative(grp(flat, m, 1)));
    }
}

void filing(const QString &flat, ParsedAct &r)
{
    if (!r.plaintiff.isEmpty() && !r.defendant.isEmpty())
        return;
    const auto m = first(flat, kFiling, true);
    if (!m)
        return;
    const qsizetype from = std::max<qsizetype>(0, m->location() - kFilingReach);
    qsizetype start = from;
    for (const RegexMatch &b : all(flat, kSentenceStart, false, from, m->location()))
        start = b.end();
    QString plaintiff = flat.mid(start, m->location() - start);
    if (const auto label = first(plaintiff, kPartyLabel, true))
        plaintiff = plaintiff.mid(label->end());
    if (!plaintiff.isEmpty() && plaintiff.at(0).isLower() && start == from)
        plaintiff.clear();
    setIfEmpty(r.plaintiff, partyNominative(party(plaintiff), GramCase::nominative));
    if (const auto d = first(flat, kFiledAgainst, false, m->end(), m->end() + 400))
        setIfEmpty(r.defendant, partyNominative(party(grp(flat, d, 1)), GramCase::dative));
}

void thirdParties(const QString &flat, ParsedAct &r)
{
    if (!r.others.isEmpty())
        return;
    if (const auto m = ClaimSearch::thirdParties(flat))
        r.others = clean(grp(flat, *m, 1), 240);
}

void complaint125(const QString &flat, ParsedAct &r)
{
    if (!r.title.isEmpty() || !matches(flat, kArticle125, true))
        return;
    QString t = u"Жалоба в порядке ст. 125 УПК РФ"_qs;
    if (const auto m = first(flat, kComplaintObject, true))
        t += u" на "_qs + clean(grp(flat, *m, 1), 180);
    r.title = t;
    if (r.plaintiff.isEmpty()) {
        if (const auto m = first(flat, kComplainant, false, 0))
            r.plaintiff = partyNominative(fixInitials(grp(flat, *m, 1)), GramCase::genitive);
    }
}

void criminalCase(const QString &flat, ParsedAct &r)
{
    if (!r.title.isEmpty())
        return;
    // A case of an administrative offence may be brought against an organisation too.
    const bool offence = matches(flat, kOffenceCase, true);
    auto m = first(flat, kAccused, false);
    if (offence) {
        const auto organisation = first(flat, kAccusedOrganisation, false);
        if (organisation && (!m || organisation->location() < m->location()))
            m = organisation;
    }
    if (!m && !offence)
        m = first(flat, kAccusedByRole, false);
    if (!m)
        return;
    const QString person = fixInitials(grp(flat, *m, 1));
    QString t = (offence ? u"Дело об административном правонарушении в отношении "_qs
                         : u"Уголовное дело в отношении "_qs) +
                person;
    if (const auto article = first(flat, offence ? kOffenceArticle : kCriminalArticle, true))
        t += u", "_qs + clean(grp(flat, *article, 1), 90);
    r.title = t;
    setIfEmpty(r.defendant, partyNominative(person, GramCase::genitive));
}

void armenianClaim(const QString &flat, ParsedAct &r)
{
    if (!r.title.isEmpty() && !r.plaintiff.isEmpty())
        return;
    const bool hadTitle = !r.title.isEmpty();
    const auto m = ClaimSearch::armenianClaim(flat);
    if (!m) {
        if (const auto owner = first(flat, kHyClaimOwner, true)) {
            setOrFuller(r.plaintiff, hyNominative(party(grp(flat, owner, 1))));
            setOrFuller(r.defendant, hyNominative(party(grp(flat, owner, 2))));
        } else if (const auto bare = first(flat, kHyClaimBare, true)) {
            setIfEmpty(r.plaintiff, hyNominative(party(grp(flat, bare, 1))));
            setIfEmpty(r.defendant, hyNominative(party(grp(flat, bare, 2))));
        }
        return;
    }
    setOrFuller(r.plaintiff, hyNominative(party(grp(flat, *m, 1))));
    setOrFuller(r.defendant, hyNominative(party(grp(flat, *m, 2))));
    setIfEmpty(r.others, hyNominative(clean(grp(flat, *m, 3), 240)));
    if (!hadTitle)
        r.title = clean(grp(flat, *m, 4), 240);
}

void armenianForms(const QString &flat, ParsedAct &r)
{
    if (!r.plaintiff.isEmpty() && !r.defendant.isEmpty())
        return;
    if (const auto m = first(flat, kHyStudiedClaim, false)) {
        setIfEmpty(r.plaintiff, hyNominative(party(grp(flat, m, 1))));
        setIfEmpty(r.defendant, hyNominative(party(grp(flat, m, 2))));
    }
    if (const auto m = first(flat, kHyBankruptcyApplication, false)) {
        setIfEmpty(r.plaintiff, hyNominative(party(grp(flat, m, 1))));
        setIfEmpty(r.defendant, hyNominative(party(grp(flat, m, 2))));
    }
    if (const auto m = first(flat, kHyApplied, false))
        setIfEmpty(r.plaintiff, hyNominative(party(grp(flat, m, 1))));
    if (const auto m = first(flat, kHyBankrupt, false))
        setIfEmpty(r.defendant, hyNominative(party(grp(flat, m, 1))));
}

void armenianAccused(const QString &flat, ParsedAct &r)
{
    if (!r.defendant.isEmpty())
        return;
    if (const auto m = first(flat, kHyAccused, false))
        r.defendant = grp(flat, m, 1);
    else if (const auto named = first(flat, kHyAccusedNamed, false))
        r.defendant = grp(flat, named, 1);
    else if (const auto about = first(flat, kHyCaseAbout, false))
        r.defendant = grp(flat, about, 1);
}

void contestedAct(const QString &flat, ParsedAct &r)
{
    if (!r.plaintiff.isEmpty() && !r.defendant.isEmpty())
        return;
    const auto m = first(flat, kContested, true);
    if (!m)
        return;
    QString body = flat.mid(m->end(), 250);
    if (const auto end = first(body, kContestedBodyEnd, true))
        body.truncate(end->location());
    QString applicant;
    const qsizetype from = std::max<qsizetype>(0, m->location() - 250);
    const QList<RegexMatch> openings = all(flat, kApplicationWord, true, from, m->location());
    if (!openings.isEmpty()) {
        const qsizetype start = openings.back().end();
        applicant = flat.mid(start, m->location() - start);
        if (matches(applicant, ClaimSearch::sentenceStop() + u"|[;:]"_qs))
            applicant.clear();
    }
    if (!body.isEmpty() && !roleNotName(body))
        setIfEmpty(r.defendant, partyNominative(party(body), GramCase::genitive));
    if (!applicant.isEmpty() && !roleNotName(applicant))
        setIfEmpty(r.plaintiff, partyNominative(party(applicant), GramCase::genitive));
}

void recoveryFrom(const QString &flat, ParsedAct &r)
{
    if (!r.plaintiff.isEmpty() && !r.defendant.isEmpty())
        return;
    const auto m = first(flat, kRecoveryFrom, false);
    if (!m)
        return;
    const QString applicant = party(withoutRole(grp(flat, m, 1)));
    if (!roleNotName(applicant) && !matches(applicant, ClaimSearch::sentenceStop()))
        setIfEmpty(r.plaintiff, partyNominative(applicant, GramCase::genitive));
    setIfEmpty(r.defendant, partyNominative(clean(grp(flat, m, 2), 240), GramCase::genitive));
}

// Only where nothing else named a party: in a verdict the one paid is a victim, no party of the case.
void paidBy(const QString &flat, ParsedAct &r)
{
    if (!r.plaintiff.isEmpty() || !r.defendant.isEmpty())
        return;
    const auto m = first(flat, kPaidBy, false);
    if (!m)
        return;
    QString payers = grp(flat, m, 1);
    payers = replaceAll(payers, u"\\s+и\\s+"_qs, u", "_qs);
    setIfEmpty(r.defendant, partyNominative(clean(payers, 240), GramCase::genitive));
    setIfEmpty(r.plaintiff, partyNominative(clean(grp(flat, m, 2), 240), GramCase::genitive));
}

void armenianTitle(const QString &flat, ParsedAct &r)
{
    if (!r.title.isEmpty())
        return;
    // Searched only before each "պահանջի մասին": the phrase itself, tried at every position of a long text
    // without one, costs as much as the rest of the parse.
    for (const RegexMatch &end : all(flat, kHyClaimWords, true)) {
        if (const auto m = first(flat, kHyTitle, true, end.location() - 210, end.end())) {
            r.title = clean(grp(flat, *m, 1), 240);
            return;
        }
    }
}

// A party named only by surname and initials, when the act writes the same person out in full elsewhere:
// the full name, in the nominative. Russian names carry a patronymic, Armenian ones a given name and perhaps
// a father's name.
QString fullName(const QString &flat, const QString &field)
{
    static const QString surnameFirst = uR"re(^(\p{Lu}[\p{Ll}\-]+)\s+(\p{Lu})\.\s?(\p{Lu})\.$)re"_qs;
    static const QString initialsFirst = uR"re(^(\p{Lu})\.\s?(?:(\p{Lu})\.\s?)?(\p{Lu}[\p{Ll}\-]+)$)re"_qs;
    static const QString ruFull =
        uR"re((?<!\p{L})(\p{Lu}[\p{Ll}\-]+)\s+(\p{Lu})\p{Ll}+\s+(\p{Lu})\p{Ll}+(?:ич|вн|чн)\p{Ll}{0,3}(?!\p{L}))re"_qs;
    static const QString hyFull =
        uR"re((?<!\p{L})(\p{Lu})\p{Ll}+\s+(?:(\p{Lu})\p{Ll}+\s+)?(\p{Lu}[\p{Ll}\-]+)(?!\p{L}))re"_qs;
    // The surname's stem: "Брумова" is "Брумовой", "Брумову" in other cases.
    const auto sameSurname = [](const QString &written, const QString &surname) {
        const QString stem = surname.endsWith(u'а') || surname.endsWith(u'я') ? surname.chopped(1) : surname;
        return written.startsWith(stem) && written.size() <= stem.size() + 3;
    };
    if (const auto m = first(field, surnameFirst)) {
        const QString surname = grp(field, m, 1);
        for (const RegexMatch &full : all(flat, ruFull)) {
            if (sameSurname(grp(flat, full, 1), surname) && grp(flat, full, 2) == grp(field, m, 2) &&
                grp(flat, full, 3) == grp(field, m, 3))
                return partyNominative(grp(flat, full, 0), GramCase::genitive);
        }
        return {};
    }
    if (const auto m = first(field, initialsFirst); m && matches(field, u"[\\x{0531}-\\x{0587}]"_qs)) {
        const QString father = grp(field, m, 2);
        for (const RegexMatch &full : all(flat, hyFull)) {
            if (grp(flat, full, 1) == grp(field, m, 1) && sameSurname(grp(flat, full, 3), grp(field, m, 3)) &&
                (father.isEmpty() || grp(flat, full, 2) == father))
                return hyNominative(grp(flat, full, 0));
        }
    }
    return {};
}

// A party named by the short name the act gave it ("«Կեդր» ՓԲԸ-ի (այսուհետ՝ Բանկ)", "ООО «Кедр» (далее –
// Общество)"): the name it stands for.
void aliases(const QString &flat, ParsedAct &r)
{
    // Found from each "(далее", "(այսուհետ" back to the name before it: a name pattern tried at every
    // position of a long act costs more than the rest of the parse.
    static const QString hyOpening = uR"re(\(\s*այսուհետ(?:\s+նաև)?՝?\s*([^()]{2,60}?)\s*\))re"_qs;
    static const QString ruOpening =
        uR"re(\(\s*[Дд]алее(?:\s+(?:также|по\s+тексту))?\s*[-–—:]?\s*([^()]{2,60}?)\s*\))re"_qs;
    static const QString hyName =
        uR"re(((?:«[^»]{1,80}»\s*\p{Lu}{2,5})|(?:\p{Lu}\p{Ll}+\s+){1,2}\p{Lu}\p{Ll}+?)(?:-?(?:ն|ը|ի|ին|ից|յի))?\s*$)re"_qs;
    static const QString ruName = u"("_qs + kPartyName + uR"re()\s*$)re"_qs;
    constexpr qsizetype reach = 200;
    for (QString *field : {&r.plaintiff, &r.defendant}) {
        if (field->isEmpty() || field->size() > 60 || field->contains(u','))
            continue;
        const bool armenian = matches(*field, u"[\\x{0531}-\\x{0587}]"_qs);
        for (const RegexMatch &m : all(flat, armenian ? hyOpening : ruOpening)) {
            const QString alias = grp(flat, m, 1);
            // The dictionary is asked only about an alias that begins as the party does.
            if (alias.left(3).compare(field->left(3), Qt::CaseInsensitive) != 0)
                continue;
            const QString stands =
                armenian ? hyNominative(alias) : partyNominative(alias, GramCase::genitive);
            if (stands.compare(*field, Qt::CaseInsensitive) != 0 &&
                alias.compare(*field, Qt::CaseInsensitive) != 0)
                continue;
            const auto named =
                first(flat, armenian ? hyName : ruName, false, m.location() - reach, m.location());
            // An alias that is itself a role ("истец") or longer than the name says nothing more.
            const QString name = grp(flat, named, 1);
            if (name.size() > field->size())
                *field = armenian ? hyNominative(name) : partyNominative(name, GramCase::genitive);
            break;
        }
    }
}

void fullNames(const QString &flat, ParsedAct &r)
{
    for (QString *field : {&r.plaintiff, &r.defendant}) {
        if (field->isEmpty() || field->contains(u','))
            continue;
        if (const QString full = fullName(flat, *field); !full.isEmpty())
            *field = full;
    }
}

} // namespace

void parties(const QString &flat, const QStringList &lines, ParsedAct &result)
{
    labelledLines(lines, result);
    if (flat.isEmpty())
        return;
    bankruptcy(flat, result);
    claim(flat, result);
    filing(flat, result);
    thirdParties(flat, result);
    complaint125(flat, result);
    criminalCase(flat, result);
    contestedAct(flat, result);
    namedByRole(flat, result);
    recoveryFrom(flat, result);
    armenianClaim(flat, result);
    armenianForms(flat, result);
    armenianDefined(flat, result);
    armenianAccused(flat, result);
    armenianTitle(flat, result);
    paidBy(flat, result);
    // An Armenian party is named in the nominative whichever stage found it.
    for (QString *field : {&result.plaintiff, &result.defendant}) {
        if (matches(*field, u"[\\x{0531}-\\x{0587}]"_qs))
            *field = hyNominative(*field);
    }
    aliases(flat, result);
    fullNames(flat, result);
}

QString hyNominative(const QString &name)
{
    // "Արամ Պետրոսյանի և Անի Սարգսյանի": two parties, each with its own ending.
    static const QString joined = uR"re(^((?:[^«»]|«[^»]*»)+?)\s+և\s+(?=\p{Lu}|«))re"_qs;
    if (const auto m = first(name, joined))
        return hyNominative(grp(name, m, 1)) + u", "_qs + hyNominative(name.mid(m->end()));
    QString n = replaceAll(name, u"-(?:ի|ին|ից)$"_qs, QString());
    // Only the last word of an Armenian name phrase takes the case ending: "Արամ Սարգսյանի", "Աննայի",
    // "Արմենուհու", "ընկերության" (the -ություն nouns).
    static const struct
    {
        const char16_t *ending;
        const char16_t *base;
    } endings[] = {
        {u"յանին", u"յան"},  {u"յանի", u"յան"},       {u"յանց", u"յան"},
        {u"ուհու", u"ուհի"}, {u"ության", u"ություն"}, {u"ությանը", u"ություն"},
    };
    for (const auto &e : endings) {
        if (n.endsWith(QStringView(e.ending)))
            return n.chopped(QStringView(e.ending).size()) + QString::fromUtf16(e.base);
    }
    // A name in a vowel takes "յի" ("Աննայի"); a capitalised last word in a consonant takes "ի".
    const qsizetype space = n.lastIndexOf(u' ');
    const QString last = n.mid(space + 1);
    if (last.size() > 4 && last.at(0).isUpper() && last.endsWith(u"այի"_qs))
        return n.chopped(2);
    if (last.size() > 3 && last.at(0).isUpper() && last.endsWith(u'ի') && !last.endsWith(u"ուհի"_qs) &&
        !QStringView(u"աեէըիոօ").contains(last.at(last.size() - 2)))
        return n.chopped(1);
    return n;
}

} // namespace CaseParser
