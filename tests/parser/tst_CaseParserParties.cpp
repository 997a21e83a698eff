/*
 * Checks how CaseParser finds the parties and the subject of a court act and how it puts names in
 * the nominative, using short Russian and Armenian texts. QtTest pairs each slot with the function
 * of the same name plus _data and runs the slot once per row. Rows about parties pass through
 * partiesOf, which prepares the text and calls a single stage; the grammar rows call hyNominative
 * or partyNominative directly, and the last table runs the full parse on raw text. An empty
 * expected string means that the field must stay empty. The folder setting of Lexicon is shared by
 * the process, so the test that changes it puts it back before checking anything.
 */
#include "CaseParser.h"
#include "Lexicon.h"
#include "TestMain.h"

#include <QDir>
#include <QTest>

// Plaintiff, defendant, third parties and subject, stage by stage and in their order. Names are invented.
class tst_CaseParserParties : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // QtTest finds the table by name: parties() reads the rows of parties_data(), and renaming one
    // without the other would leave the slot with no data.
    void parties_data();
    void parties();
    void filledFieldsStay();
    void onlyTheFirst120LinesAreLabels();
    void hyNominative_data();
    void hyNominative();
    void nominative_data();
    void nominative();
    void nominativeWithoutDictionary_data();
    void nominativeWithoutDictionary();
    void parse_data();
    void parse();
};

namespace {

// Feeds both views of one normalised text to the stage: the flat one, where a phrase may run over
// a line break, and the list of lines, which the label rows need. The caller can pass fields that
// are already filled, to see what the stage leaves alone.
ParsedAct partiesOf(const QString &text, const ParsedAct &start = {})
{
    // Both views must come from this same string, or labels and sentences would be matched against
    // differently cleaned text.
    const QString n = CaseParser::normalize(text);
    // A copy, because parties() writes its results into the object it is given; the caller's start
    // stays as it was and can be compared afterwards.
    ParsedAct r = start;
    CaseParser::parties(CaseParser::flatten(n), CaseParser::splitLines(n), r);
    return r;
}

} // namespace

// Most rows hold one wording that once recognised must give exactly these fields, and some hold a
// near miss that must give nothing. Names are expected in the nominative with a capital first
// letter, while a title keeps the case it has in the sentence.
void tst_CaseParserParties::parties_data()
{
    // All five columns are strings, so the type check of QtTest can't catch two swapped values.
    // Keep each row in the order text, title, plaintiff, defendant, others, and give all five,
    // with QString() for a field that must stay empty.
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("plaintiff");
    QTest::addColumn<QString>("defendant");
    QTest::addColumn<QString>("others");

    // Armenian forms: the claim studied, a bankruptcy application, the accused; names in the nominative.
    QTest::newRow("Armenian claim studied")
        << u"Դատավորը, ուսումնասիրելով Արամ Սարգսյանի հայցադիմումն ընդդեմ «Կեդր» ՍՊԸ-ի՝ գումար բռնագանձելու "
           u"պահանջի մասին, պարզեց"_qs
        << u"գումար բռնագանձելու պահանջի մասին"_qs << u"Արամ Սարգսյան"_qs << u"«Կեդր» ՍՊԸ"_qs << QString();
    // The applicant counts as plaintiff and the company to be declared bankrupt as defendant.
    // Their endings differ, -ի and -ին, and both must go together with the hyphen.
    QTest::newRow("Armenian bankruptcy application")
        << u"քննության առնելով «Կեդր Բանկ» ՓԲԸ-ի դիմումը «Լեռ» ՍՊԸ-ին սնանկ ճանաչելու մասին"_qs << QString()
        << u"«Կեդր Բանկ» ՓԲԸ"_qs << u"«Լեռ» ՍՊԸ"_qs << QString();
    // Only the surname loses its ending: Արմենի is the father's name, which is a genitive in the
    // nominative form of the full name too.
    QTest::newRow("Armenian accused")
        << u"քննության առնելով մեղադրյալ Գարեգին Արմենի Պետրոսյանի վերաբերյալ քրեական գործը"_qs << QString()
        << QString() << u"Գարեգին Արմենի Պետրոսյան"_qs << QString();
    // Russian forms of the opening sentence.
    QTest::newRow("claim considered, a registration number between")
        << u"рассмотрев исковое заявление ООО «Вега» (ИНН 1234567890)\nк АО «Орион» о взыскании долга, "
           "УСТАНОВИЛ:"_qs
        << u"о взыскании долга"_qs << u"ООО «Вега»"_qs << u"АО «Орион»"_qs << QString();
    // Here the words for the claim are in the instrumental, yet the plaintiff still follows in the
    // genitive and the defendant in the dative after "к". So the case of a party comes from its
    // place in the sentence: Смирновой gives Смирнова, обществу gives Общество.
    QTest::newRow("claim read, parties in the nominative")
        << u"ознакомившись с исковым заявлением Смирновой Анны Петровны к обществу с ограниченной "
           "ответственностью «Луч» о защите прав потребителя, УСТАНОВИЛ:"_qs
        << u"о защите прав потребителя"_qs << u"Смирнова Анна Петровна"_qs
        << u"Общество с ограниченной ответственностью «Луч»"_qs << QString();
    // "от 5 марта 2026 года" follows the contested act just as an issuing body might, so the date
    // must not be taken for the defendant.
    QTest::newRow("a date after the contested act is no party")
        << u"Суд получил жалобу Соснова П.П. о признании незаконным постановления от 5 марта 2026 года, "
           "вынесенного в отношении него."_qs
        << QString() << u"Соснов П.П."_qs << QString() << QString();
    QTest::newRow("claim studied")
        << u"Судья, изучив исковое заявление Соснова Петра Петровича к ООО «Ель» о взыскании долга, "
           "УСТАНОВИЛ:"_qs
        << u"о взыскании долга"_qs << u"Соснов Петр Петрович"_qs << u"ООО «Ель»"_qs << QString();
    // Both parties come from one phrase: the name after "по заявлению" is owed the money, the one
    // after "взыскании с" has to pay. "по Кедровскому краю" belongs to the name of the customs
    // office and keeps its own case.
    QTest::newRow("court order: the applicant is owed, the one to pay answers")
        << u"изучив возражения должника относительно приказа, вынесенного по заявлению Еловской таможни "
           "по Кедровскому краю о взыскании с Соснова Петра Петровича недоимки"_qs
        << QString() << u"Еловская таможня по Кедровскому краю"_qs << u"Соснов Петр Петрович"_qs << QString();
    // The title is composed here, not cut from the text: fixed bankruptcy wording plus the debtor
    // named after "должника". The creditor becomes plaintiff without its number in parentheses.
    QTest::newRow("creditor's claim to enter the register")
        << u"рассмотрев требование акционерного общества «Кедр» (ИНН 1234567890) о включении в реестр "
           "требований кредиторов должника ООО «Ель», при участии"_qs
        << u"о несостоятельности (банкротстве) ООО «Ель»"_qs << u"Акционерное общество «Кедр»"_qs
        << u"ООО «Ель»"_qs << QString();
    // The text has an applicant, a "к" and "о взыскании", but they belong to different requests.
    // Joining them would invent a case between two companies, so all four fields stay empty.
    QTest::newRow("another request is no claim")
        << u"рассмотрев заявление ООО «Вега» об участии в заседании путем видеосвязи по делу по жалобе к "
           "АО «Орион» о взыскании"_qs
        << QString() << QString() << QString() << QString();
    // "ответчика" and "истцу" stand where names would stand in a claim, but they are roles and
    // must not end up as parties.
    QTest::newRow("a counterclaim named by roles is not this case's parties")
        << u"В судебном заседании принято к производству встречное заявление по иску ответчика к истцу о "
           "признании договора недействительным."_qs
        << QString() << QString() << QString() << QString();
    // The plaintiff is accepted although no "к" follows; the straight quotes are kept as printed.
    QTest::newRow("claim without a defendant") << u"по иску ЗАО \"Кедр\" о взыскании 500 000 руб."_qs
                                               << QString() << u"ЗАО \"Кедр\""_qs << QString() << QString();

    // The title joins three pieces: the fixed opening, the organisation in the genitive and the
    // article, with "предусмотренном" left out. The defendant is the same organisation in the
    // nominative.
    QTest::newRow("administrative offence of an organisation")
        << u"рассмотрев дело об административном правонарушении в отношении общества с ограниченной "
           "ответственностью «Кедр», предусмотренном ч. 1 ст. 8.2 КоАП РФ"_qs
        << u"Дело об административном правонарушении в отношении общества с ограниченной ответственностью "
           "«Кедр», ч. 1 ст. 8.2 КоАП РФ"_qs
        << QString() << u"Общество с ограниченной ответственностью «Кедр»"_qs << QString();

    // Labelled heading lines.
    QTest::newRow("labelled lines")
        << u"Истец: ООО «Кедр»\nОтветчик - Брумов А.Б.\nТретье лицо: АО «Лес»\nИстец: ООО «Другой»"_qs
        << QString() << u"ООО «Кедр»"_qs << u"Брумов А.Б."_qs << u"АО «Лес»"_qs;
    // "заявитель" fills the plaintiff and "должник" the defendant. A colon, a hyphen and an en
    // dash all separate a label from its value in these rows, and the number is cut off whether it
    // stands in parentheses or after a comma.
    QTest::newRow("labels in any case, a registration number dropped")
        << u"ЗАЯВИТЕЛЬ: ООО «Кедр» (ИНН 7701234567)\nдолжник – Звякин В.Г., ОГРНИП 312774600000123"_qs
        << QString() << u"ООО «Кедр»"_qs << u"Звякин В.Г."_qs << QString();
    // These lines have the same shape as real labels, role and colon, so the words after the colon
    // have to decide: a statement is not a name.
    QTest::newRow("what a party said in a record is no label")
        << u"Истец: не возражаю против допроса свидетеля.\nОтветчик: возражаю."_qs << QString() << QString()
        << QString() << QString();
    // One bare letter is not enough for a label, while the row with the one-letter plaintiff
    // accepts "К." inside a full claim phrase.
    QTest::newRow("too short after the label")
        << u"Истец: А"_qs << QString() << QString() << QString() << QString();
    // The Armenian mark ՝ does the work of the colon, and one line for each role fills three
    // fields at once.
    QTest::newRow("Armenian labels")
        << u"Հայցվոր՝ «Կեդր» ՍՊԸ\nՊատասխանող՝ Ա. Բրումյան\nԵրրորդ անձ՝ «Անտառ» ԲԲԸ"_qs << QString()
        << u"«Կեդր» ՍՊԸ"_qs << u"Ա. Բրումյան"_qs << u"«Անտառ» ԲԲԸ"_qs;

    // Claims.
    QTest::newRow("claim")
        << u"рассмотрев гражданское дело по иску ООО «Кедр» к Брумову А.Б. о взыскании задолженности по "
           "договору поставки, при участии представителя истца"_qs
        << u"о взыскании задолженности по договору поставки"_qs << u"ООО «Кедр»"_qs << u"Брумов А.Б."_qs
        << QString();
    // Nothing but a space separates the defendant from "третье лицо", so those words have to end
    // the name. The third party in turn ends before "о взыскании", which still has to be found as
    // the title.
    QTest::newRow("defendant ends before the third party")
        << u"по иску ООО «Сосна» к ООО «Ель» третье лицо: АО «Кедр» о взыскании долга; при участии"_qs
        << u"о взыскании долга"_qs << u"ООО «Сосна»"_qs << u"ООО «Ель»"_qs << u"АО «Кедр»"_qs;
    // Town and branch stand between the plaintiff and "к" and are dropped. The dot of "г." must
    // not end the phrase, or the defendant after it would be lost.
    QTest::newRow("plaintiff ends before its branch and town")
        << u"по иску общества «Сосна», г. Сосновск, в лице филиала «Ель» к ООО «Ель» о взыскании долга. Суд"_qs
        << u"о взыскании долга"_qs << u"Общество «Сосна»"_qs << u"ООО «Ель»"_qs << QString();
    QTest::newRow("administrative claim")
        << u"по административному исковому заявлению Соснова П.П. к отделу полиции о признании "
           "незаконным бездействия; при участии"_qs
        << u"о признании незаконным бездействия"_qs << u"Соснов П.П."_qs << u"Отдел полиции"_qs << QString();
    // The counterclaim names the same companies the other way round. The first claim fills the
    // fields, and the second finds nothing left to fill; otherwise plaintiff and defendant would
    // change places.
    QTest::newRow("counterclaim: the first claim names the parties")
        << u"по первоначальному иску ООО «Сосна» к ООО «Ель» о взыскании долга; по встречному иску ООО «Ель» "
           "к ООО «Сосна» о признании договора незаключенным; при участии"_qs
        << u"о взыскании долга"_qs << u"ООО «Сосна»"_qs << u"ООО «Ель»"_qs << QString();
    // The dot after "К" is part of the name and not the end of the sentence.
    QTest::newRow("one-letter plaintiff")
        << u"по иску К. к ООО «Ель» о взыскании долга. Суд"_qs << u"о взыскании долга"_qs << u"К."_qs
        << u"ООО «Ель»"_qs << QString();
    // Two pairs of parentheses get different treatment: "(фермерского)" is part of the name and
    // stays, "(ИНН 1234)" is cut off. Both the office and the person after it go to the
    // nominative, главе to Глава and Елову to Елов.
    QTest::newRow("one word in parentheses inside a name")
        << u"по иску Соснова П.П. к главе крестьянского (фермерского) хозяйства Елову И.И. (ИНН 1234) о "
           "взыскании долга. Суд"_qs
        << u"о взыскании долга"_qs << u"Соснов П.П."_qs
        << u"Глава крестьянского (фермерского) хозяйства Елов И.И."_qs << QString();
    // Here the plaintiff is the subject of the sentence and already in the nominative, so it must
    // not be declined as a genitive would be: that could turn a woman's surname into a man's.
    QTest::newRow("plaintiff who filed a claim")
        << u"УСТАНОВИЛ: Соснов П.П. обратился в районный суд с иском к Елову И.И. о взыскании долга."_qs
        << QString() << u"Соснов П.П."_qs << u"Елов И.И."_qs << QString();
    // Neither the comma after the initials nor the dot of "ул." ends the defendant; the phrase
    // runs on to ", о взыскании". The name itself is declined and the words after the comma stay
    // as printed.
    QTest::newRow("defendant of a filed claim, an abbreviation inside")
        << u"УСТАНОВИЛ: Соснов П.П. обратился в суд с иском к Елову И.И., проживающему по ул. Лесной, о "
           "взыскании долга."_qs
        << QString() << u"Соснов П.П."_qs << u"Елов И.И., проживающему по ул. Лесной"_qs << QString();
    // The prosecutor and the citizen he acts for both count as plaintiffs. They are joined by a
    // comma, with "действующий в интересах" removed and the citizen moved from genitive to
    // nominative.
    QTest::newRow("prosecutor on behalf of a citizen")
        << u"УСТАНОВИЛ: Прокурор Заречного района, действующий в интересах Кедровой Нины Петровны, "
           "обратился в суд с иском к ООО «Ель» о взыскании заработной платы."_qs
        << QString() << u"Прокурор Заречного района, Кедрова Нина Петровна"_qs << u"ООО «Ель»"_qs
        << QString();
    // The plaintiff stands between ըստ and հայցի here, while in other rows it follows հայցի; both
    // orders must work. The text lacks the closing պահանջի մասին, and the title stays empty.
    QTest::newRow("Armenian claim with the plaintiff first")
        << u"ըստ Ա. Սոսնյանի հայցի ընդդեմ «Եղևնի» ՍՊԸ-ի՝ գումարի բռնագանձման"_qs << QString()
        << u"Ա. Սոսնյան"_qs << u"«Եղևնի» ՍՊԸ"_qs << QString();
    // The dots in "В.Г." would cut the phrase before the defendant if they counted as sentence
    // ends. The subject may open with "об" as well as "о".
    QTest::newRow("claim statement, об, initials do not end it")
        << u"по исковому заявлению Звякина В.Г. к АО «Лес» об обязании совершить действия. Суд установил"_qs
        << u"об обязании совершить действия"_qs << u"Звякин В.Г."_qs << u"АО «Лес»"_qs << QString();
    // No punctuation stands before "УСТАНОВИЛ", so the word itself has to end the title.
    QTest::newRow("claim ending at the operative word")
        << u"по иску Брумова А.Б. к Звякину В.Г. о разделе имущества УСТАНОВИЛ: стороны"_qs
        << u"о разделе имущества"_qs << u"Брумов А.Б."_qs << u"Звякин В.Г."_qs << QString();
    // The dot in "руб." is passed over and the semicolon ends the title, so the penalty stays part
    // of the subject.
    QTest::newRow("claim with an abbreviation inside")
        << u"по иску ООО «Кедр» к Брумову А.Б. о взыскании 1000 руб. неустойки; в судебное заседание"_qs
        << u"о взыскании 1000 руб. неустойки"_qs << u"ООО «Кедр»"_qs << u"Брумов А.Б."_qs << QString();
    // The words between "третьи лица" and the colon only describe them and are skipped. The list
    // after the colon is kept whole, its comma included, and the title ends at the comma before
    // "третьи лица".
    QTest::newRow("claim and third parties")
        << u"по иску ООО «Кедр» к АО «Лес» о взыскании долга, третьи лица, не заявляющие самостоятельных "
           "требований относительно предмета спора: Звякин В.Г., ПАО «Банк»; при участии"_qs
        << u"о взыскании долга"_qs << u"ООО «Кедр»"_qs << u"АО «Лес»"_qs << u"Звякин В.Г., ПАО «Банк»"_qs;
    // The letter x in "третьx" is Latin, a mix that looks right to the eye but fails a plain
    // comparison with the Cyrillic word. The others are filled even with no claim in the text.
    QTest::newRow("third party with a Latin x") << u"третьx лица: ООО «Кедр» при участии"_qs << QString()
                                                << QString() << QString() << u"ООО «Кедр»"_qs;
    QTest::newRow("claim without a phrase end reaches the end of the text")
        << u"по иску ООО «Кедр» к Брумову А.Б. о взыскании долга"_qs << u"о взыскании долга"_qs
        << u"ООО «Кедр»"_qs << u"Брумов А.Б."_qs << QString();

    // Bankruptcy.
    QTest::newRow("bankruptcy of a citizen")
        << u"Арбитражный суд рассмотрел дело о несостоятельности (банкротстве) гражданина Брумова Андрея "
           "Борисовича в судебном заседании"_qs
        << u"о несостоятельности (банкротстве) Брумова Андрея Борисовича"_qs << QString()
        << u"Брумов Андрей Борисович"_qs << QString();
    // The short "о банкротстве" gives the same title wording as the long form, so cases of this
    // kind read alike.
    QTest::newRow("bankruptcy of a company")
        << u"в рамках дела о банкротстве ООО «Кедр» (ИНН 7701234567)"_qs
        << u"о несостоятельности (банкротстве) ООО «Кедр»"_qs << QString() << u"ООО «Кедр»"_qs << QString();
    // Three roles must be told apart: the manager who applies is the plaintiff, the person between
    // "привлечении" and "к субсидиарной" is the defendant, and the debtor appears only in the
    // parentheses added to the title.
    QTest::newRow("liability in a bankruptcy case")
        << u"В рамках дела о несостоятельности (банкротстве) ООО «Кедр» рассмотрено заявление конкурсного "
           "управляющего Брумова А.Б. о привлечении Звякина В.Г. к субсидиарной ответственности, при участии "
           "представителей"_qs
        << u"о привлечении Звякина В.Г. к субсидиарной ответственности (банкротство ООО «Кедр»)"_qs
        << u"Конкурсный управляющий Брумов А.Б."_qs << u"Звякин В.Г."_qs << QString();
    // The same pattern as the liability row, but this application names no person to be held
    // liable, so the debtor is the defendant. The title takes his name in the genitive, which fits
    // after "банкротство".
    QTest::newRow("creditor's claim in a bankruptcy case")
        << u"дело о несостоятельности (банкротстве) Брумова Андрея Борисовича, заявление ПАО «Банк» о "
           u"включении "
           "требования в реестр требований кредиторов должника, при участии"_qs
        << u"о включении требования в реестр требований кредиторов должника (банкротство Брумова Андрея "
           "Борисовича)"_qs
        << u"ПАО «Банк»"_qs << u"Брумов Андрей Борисович"_qs << QString();
    // The title follows the petition's own words, "гражданина" included, but without
    // "(банкротом)".
    QTest::newRow("petition to declare bankrupt")
        << u"рассмотрев заявление ООО «Кедр» о признании несостоятельным (банкротом) гражданина Брумова "
           u"Андрея "
           "Борисовича, при участии"_qs
        << u"о признании несостоятельным гражданина Брумова Андрея Борисовича"_qs << u"ООО «Кедр»"_qs
        << QString() << QString();
    // The debtor stands before "несостоятельной" here, not after it. "гражданки" is dropped, "В.
    // Г." is closed up to "В.Г.", and the name stays genitive in the title while the defendant
    // gets the nominative.
    QTest::newRow("debtor from the recognition, initials joined")
        << u"заявление о признании гражданки Звякиной В. Г. несостоятельной (банкротом)"_qs
        << u"о несостоятельности (банкротстве) Звякиной В.Г."_qs << QString() << u"Звякина В.Г."_qs
        << QString();
    // No bankruptcy case is mentioned as such; the debtor is known only from the word "должника".
    // The name therefore occurs twice in the title, once in the creditor's request and once in the
    // added parentheses.
    QTest::newRow("debtor named by its role in a creditor's claim")
        << u"рассмотрев заявление ПАО «Сосна» о включении в реестр требований кредиторов должника ООО «Дуб» "
           "требования в размере 10 000 руб., при участии"_qs
        << u"о включении в реестр требований кредиторов должника ООО «Дуб» требования в размере 10 000 руб. "
           "(банкротство ООО «Дуб»)"_qs
        << u"ПАО «Сосна»"_qs << u"ООО «Дуб»"_qs << QString();
    // The bankruptcy case holds title and defendant, and the claim after it can add only the
    // plaintiff, which is still empty. Its own defendant and subject must not replace what is
    // there.
    QTest::newRow("a bankruptcy case and a claim in it")
        << u"дело о несостоятельности (банкротстве) гражданина Брумова Андрея Борисовича; по иску ООО «Кедр» "
           u"к "
           "Звякину В.Г. о взыскании долга."_qs
        << u"о несостоятельности (банкротстве) Брумова Андрея Борисовича"_qs << u"ООО «Кедр»"_qs
        << u"Брумов Андрей Борисович"_qs << QString();

    // Criminal procedure.
    QTest::newRow("complaint under article 125")
        << u"рассмотрев жалобу заявителя Брумова А.Б. в порядке ст. 125 УПК РФ на постановление следователя "
           u"об "
           "отказе в возбуждении уголовного дела, при участии прокурора"_qs
        << u"Жалоба в порядке ст. 125 УПК РФ на постановление следователя об отказе в возбуждении уголовного "
           "дела"_qs
        << u"Брумов А.Б."_qs << QString() << QString();
    // The plaintiff is the person after "в интересах", not the advocate who signed. The title is
    // brought to the short form: "статьи 125 УПК Российской Федерации" becomes "ст. 125 УПК РФ",
    // and "поданную" goes.
    QTest::newRow("complaint by an advocate")
        << u"жалобу адвоката Звякина В.Г., в интересах Брумова А.Б., поданную в порядке статьи 125 УПК "
           u"Российской "
           "Федерации, на бездействие следователя"_qs
        << u"Жалоба в порядке ст. 125 УПК РФ на бездействие следователя"_qs << u"Брумов А.Б."_qs << QString()
        << QString();
    // The title takes the name in the genitive and the article after a comma and skips the words
    // between them. The defendant is the same name in the nominative.
    QTest::newRow("criminal case")
        << u"уголовное дело в отношении Брумова Андрея Борисовича, обвиняемого в совершении преступления, "
           "предусмотренного ч. 1 ст. 158 УК РФ"_qs
        << u"Уголовное дело в отношении Брумова Андрея Борисовича, ч. 1 ст. 158 УК РФ"_qs << QString()
        << u"Брумов Андрей Борисович"_qs << QString();
    // The name has four words, the last in lower case, and has to be taken whole. "Рафик оглы"
    // doesn't decline, so it is the same in the title and in the defendant.
    QTest::newRow("accused with a father's name")
        << u"уголовное дело в отношении Гасанова Эльчина Рафик оглы, обвиняемого в совершении преступления, "
           "предусмотренного ч. 1 ст. 158 УК РФ"_qs
        << u"Уголовное дело в отношении Гасанова Эльчина Рафик оглы, ч. 1 ст. 158 УК РФ"_qs << QString()
        << u"Гасанов Эльчин Рафик оглы"_qs << QString();
    // Without an article the title ends at the name, with no comma left over.
    QTest::newRow("criminal case without an article")
        << u"материалы уголовного дела в отношении Звякина В. Г. поступили"_qs
        << u"Уголовное дело в отношении Звякина В.Г."_qs << QString() << u"Звякин В.Г."_qs << QString();
    // The text never says "уголовное дело"; the role "осужденного" is enough to build that title.
    // The name ends before "и его защитника".
    QTest::newRow("accused named by the role, one initial")
        << u"рассмотрела дело по апелляционной жалобе осужденного Д. и его защитника на приговор"_qs
        << u"Уголовное дело в отношении Д."_qs << QString() << u"Д."_qs << QString();
    QTest::newRow("accused named by the role, full name")
        << u"с участием подсудимой Кедровой Анны Петровны, защитника"_qs
        << u"Уголовное дело в отношении Кедровой Анны Петровны"_qs << QString() << u"Кедрова Анна Петровна"_qs
        << QString();
    // A title is already set by the claim, so the verdict further on changes neither the title nor
    // the defendant.
    QTest::newRow("a claim's subject blocks the criminal case")
        << u"по иску ООО «Кедр» к Брумову А.Б. о взыскании ущерба; приговор в отношении Звякина В.Г."_qs
        << u"о взыскании ущерба"_qs << u"ООО «Кедр»"_qs << u"Брумов А.Б."_qs << QString();

    // Armenian.
    QTest::newRow("Armenian criminal case about a person")
        << u"քննելով Վահե Արմենի Սոսնյանի վերաբերյալ՝ ՀՀ քրեական օրենսգրքի 177-րդ հոդվածով քրեական գործը"_qs
        << QString() << QString() << u"Վահե Արմենի Սոսնյան"_qs << QString();
    // The mark ՝ ends the defendant and the title runs through պահանջի մասին. Both names drop
    // their genitive ending, with a hyphen after the abbreviation and without one after the
    // surname.
    QTest::newRow("Armenian claim")
        << u"ըստ հայցի «Կեդր» ՍՊԸ-ի ընդդեմ Ա. Բրումյանի՝ գումար բռնագանձելու պահանջի մասին"_qs
        << u"գումար բռնագանձելու պահանջի մասին"_qs << u"«Կեդր» ՍՊԸ"_qs << u"Ա. Բրումյան"_qs << QString();
    // The third party sits between the defendant and the subject, so it must end the one and must
    // not leak into the other.
    QTest::newRow("Armenian claim with a third party")
        << u"ըստ հայցի Ա. Բրումյանի ընդդեմ «Կեդր» ՍՊԸ-ի, երրորդ անձ՝ Բ. Զվյակյանի, պարտքի բռնագանձման "
           u"պահանջի "
           "մասին"_qs
        << u"պարտքի բռնագանձման պահանջի մասին"_qs << u"Ա. Բրումյան"_qs << u"«Կեդր» ՍՊԸ"_qs
        << u"Բ. Զվյակյան"_qs;
    // An application, դիմումի, is read like a claim, and the subject may end in մասին without
    // պահանջի before it.
    QTest::newRow("Armenian application")
        << u"ըստ դիմումի Ա. Բրումյանի ընդդեմ Բ. Զվյակյանի, ամուսնալուծության մասին"_qs
        << u"ամուսնալուծության մասին"_qs << u"Ա. Բրումյան"_qs << u"Բ. Զվյակյան"_qs << QString();
    QTest::newRow("Armenian subject alone")
        << u"Դատարանը քննեց գործը։ Վնասի հատուցման պահանջի մասին հայցը"_qs
        << u"Դատարանը քննեց գործը։ Վնասի հատուցման պահանջի մասին"_qs << QString() << QString() << QString();

    // Parties named by what the act decides about them.
    QTest::newRow("challenged decision of a body")
        << u"рассмотрев заявление общества с ограниченной ответственностью «Кедр» об оспаривании решения "
           "Управления Федеральной антимонопольной службы по Заречной области от 12.03.2026 № 5 по жалобе "
           "Сосновой П.П., УСТАНОВИЛ:"_qs
        << QString() << u"Общество с ограниченной ответственностью «Кедр»"_qs
        << u"Управление Федеральной антимонопольной службы по Заречной области"_qs << QString();
    // In "взыскании с X в пользу Y" the one who pays becomes the defendant and the one paid the
    // plaintiff, so money flowing the other way would swap the fields.
    QTest::newRow("the one who pays and the one paid")
        << u"заявление об отмене судебного приказа о взыскании с Елова И.И. в пользу ООО «Кедр» "
           "задолженности"_qs
        << QString() << u"ООО «Кедр»"_qs << u"Елов И.И."_qs << QString();
    // "и" between two names makes a list, written with a comma. The first "с" covers both
    // companies.
    QTest::newRow("two who pay jointly")
        << u"Решением суда с ООО \"Сосна\" и ООО \"Ель\" в пользу АО \"Лес\" солидарно взыскано 5 руб."_qs
        << QString() << u"АО \"Лес\""_qs << u"ООО \"Сосна\", ООО \"Ель\""_qs << QString();
    // The same "с X в пользу Y" as before, but in a criminal case: the person paid must not become
    // a plaintiff.
    QTest::newRow("the one paid in a verdict is no party")
        << u"уголовное дело в отношении Елова Игоря Ильича. Взыскать с Елова Игоря Ильича в пользу Сосновой "
           "Анны Петровны 500 рублей."_qs
        << u"Уголовное дело в отношении Елова Игоря Ильича"_qs << QString() << u"Елов Игорь Ильич"_qs
        << QString();

    // Two extra words are skipped: the "(заявление)" after the claim and the role "ответчику"
    // before the name. Left in, either would become part of a party.
    QTest::newRow("a role before the name")
        << u"рассмотрев исковое заявление (заявление) Общества с ограниченной ответственностью «Сосна» к "
           "ответчику Обществу с ограниченной ответственностью «Ель» о взыскании долга, УСТАНОВИЛ:"_qs
        << u"о взыскании долга"_qs << u"Общество с ограниченной ответственностью «Сосна»"_qs
        << u"Общество с ограниченной ответственностью «Ель»"_qs << QString();
    // Елов files the complaint but is also the one held liable, so he is the defendant and no
    // plaintiff is set. "Елова И.И." is then widened to the full name found earlier in the text.
    QTest::newRow("the one held liable, written out in full elsewhere")
        << u"рассмотрев жалобу Елова Игоря Ильича на постановление инспектора от 01.03.2026 о привлечении "
           "Елова И.И. к административной ответственности по ч. 2 ст. 12.9 КоАП РФ"_qs
        << QString() << QString() << u"Елов Игорь Ильич"_qs << QString();
    // Refusing a claim shows who made it, so the name after "Отказать" is the plaintiff. "в лице"
    // ends the name before the manager.
    QTest::newRow("the claimant refused")
        << u"решением постановлено: \"Отказать ОАО \"Сосна\" в лице конкурсного управляющего в "
           "удовлетворении исковых требований\""_qs
        << QString() << u"ОАО \"Сосна\""_qs << QString() << QString();
    // "от истца:" and "от ответчика:" give the roles, and the notes in parentheses are cut off.
    // Both abbreviations in "ЗАО ФИК" belong to the name.
    QTest::newRow("the appearance list names an organisation by its role")
        << u"при участии от истца: ЗАО \"Сосна\" (Е. - адвокат); от ответчика: ЗАО ФИК \"Ель\" (не явился)"_qs
        << QString() << u"ЗАО \"Сосна\""_qs << u"ЗАО ФИК \"Ель\""_qs << QString();
    QTest::newRow("an organisation applying, no respondent named")
        << u"По заявлению общества с ограниченной ответственностью \"Сосна\" (г. Кедровск) возбуждено дело"_qs
        << QString() << u"Общество с ограниченной ответственностью \"Сосна\""_qs << QString() << QString();
    // The role comes after the name, in parentheses, so the name has to be read backwards from it.
    // The article -ն and the genitive -ի are both removed.
    QTest::newRow("Armenian parties as the act defines them")
        << u"«Կեդր» ՍՊԸ-ն (այսուհետ՝ Հայցվոր) դիմել է Դատարան ընդդեմ Վահե Սոսնյանի (այսուհետ՝ Պատասխանող)"_qs
        << QString() << u"«Կեդր» ՍՊԸ"_qs << u"Վահե Սոսնյան"_qs << QString();
    // The line opens like a label, with a role and ՝, but goes on as a sentence. The plaintiff has
    // to end at the first comma, and the article of Սոսնյանը is dropped.
    QTest::newRow("a role opening a long sentence is no label")
        << u"Դիմողը՝ Վահե Սոսնյանը, 2026 թվականի մարտի 1-ին դիմել է Դատարան՝ պահանջելով «Կեդր» սահմանափակ "
           "պատասխանատվությամբ ընկերությանը ճանաչել սնանկ, քանի որ պարտապանը երեք ամսից ավելի չի կատարել "
           "իր դրամական պարտավորությունները, և պարտքի ընդհանուր գումարը գերազանցում է օրենքով սահմանված "
           "նվազագույն չափը։"_qs
        << QString() << u"Վահե Սոսնյան"_qs << QString() << QString();
    // The label gives the initials first and the claim the full name later. Replacing a short form
    // with the full name of the same person is the one change a filled field accepts.
    QTest::newRow("Armenian initials and the full name")
        << u"պատասխանող՝ Վ. Սոսնյանի\nքննելով գործն ըստ հայցի «Կեդր» ՍՊԸ-ի ընդդեմ Վահե Արմենի Սոսնյանի՝ "
           "պարտքի բռնագանձման պահանջի մասին"_qs
        << u"պարտքի բռնագանձման պահանջի մասին"_qs << u"«Կեդր» ՍՊԸ"_qs << u"Վահե Արմենի Սոսնյան"_qs
        << QString();

    // The inner words are genitives that belong to the name and stay; only the last word changes,
    // կոմիտեի to կոմիտե.
    QTest::newRow("Armenian state body in full")
        << u"ուսումնասիրելով Վահե Սոսնյանի հայցադիմումն ընդդեմ Հայաստանի Հանրապետության պետական եկամուտների "
           "կոմիտեի՝ վարչական ակտն անվավեր ճանաչելու պահանջի մասին"_qs
        << u"վարչական ակտն անվավեր ճանաչելու պահանջի մասին"_qs << u"Վահե Սոսնյան"_qs
        << u"Հայաստանի Հանրապետության պետական եկամուտների կոմիտե"_qs << QString();
    // The genitive ending has to come off both names, not just the last, so the list is split
    // before the names are declined.
    QTest::newRow("Armenian defendants joined by և")
        << u"ըստ հայցի «Կեդր» ՍՊԸ-ի ընդդեմ Վահե Սոսնյանի և Անի Եղևնյանի՝ պարտքի բռնագանձման պահանջի մասին"_qs
        << u"պարտքի բռնագանձման պահանջի մասին"_qs << u"«Կեդր» ՍՊԸ"_qs << u"Վահե Սոսնյան, Անի Եղևնյան"_qs
        << QString();
    // ընդդեմ Բանկի is resolved through the definition in parentheses to the full «Կեդր» ՓԲԸ. The
    // bank brings the appeal but is the defendant, because the claim decides the roles.
    QTest::newRow("Armenian party by the short name the act gave it")
        << u"քննելով «Կեդր» ՓԲԸ-ի (այսուհետ՝ Բանկ) վճռաբեկ բողոքը՝ ըստ հայցի Վահե Սոսնյանի ընդդեմ Բանկի՝ "
           "գումար բռնագանձելու պահանջի մասին"_qs
        << u"գումար բռնագանձելու պահանջի մասին"_qs << u"Վահե Սոսնյան"_qs << u"«Կեդր» ՓԲԸ"_qs << QString();
    // The short name is declined as well: "Общества" in the claim has to match "Общество" in the
    // definition before it can stand for АО «Сосна».
    QTest::newRow("party by the short name the act gave it")
        << u"АО «Сосна» (далее – Общество) обратилось в суд с иском к ООО «Ель» о взыскании долга. Суд "
           "рассмотрел дело по иску Общества к ООО «Ель» о взыскании долга, при участии сторон."_qs
        << u"о взыскании долга"_qs << u"АО «Сосна»"_qs << u"ООО «Ель»"_qs << QString();

    QTest::newRow("nothing") << u"Судебное извещение. Явка обязательна."_qs << QString() << QString()
                             << QString() << QString();
    // A null string has to pass through normalising, flattening and splitting and leave each field
    // empty.
    QTest::newRow("empty") << QString() << QString() << QString() << QString() << QString();
}

// There is no skip here, so the rows must hold with or without a Russian dictionary. QCOMPARE
// leaves the function at the first difference, so a wrong title hides whatever is wrong with the
// parties.
void tst_CaseParserParties::parties()
{
    QFETCH(QString, text);
    QFETCH(QString, title);
    QFETCH(QString, plaintiff);
    QFETCH(QString, defendant);
    QFETCH(QString, others);

    const ParsedAct r = partiesOf(text);
    QCOMPARE(r.title, title);
    QCOMPARE(r.plaintiff, plaintiff);
    QCOMPARE(r.defendant, defendant);
    QCOMPARE(r.others, others);
}

void tst_CaseParserParties::filledFieldsStay()
{
    // Fields already recognised are never overwritten by a later stage; the claim still fills the rest.
    ParsedAct start;
    // Neither preset value occurs in the text below, so any overwriting would show. The text
    // offers a title twice, once from the claim and once from the criminal case.
    start.title = u"о защите прав потребителя"_qs;
    start.plaintiff = u"Звякин В.Г."_qs;
    const ParsedAct r =
        partiesOf(u"по иску ООО «Кедр» к Брумову А.Б. о взыскании долга; уголовное дело в отношении "
                  "Брумова Андрея Борисовича"_qs,
                  start);
    QCOMPARE(r.title, start.title);
    QCOMPARE(r.plaintiff, start.plaintiff);
    // The same person, written out in full further on.
    QCOMPARE(r.defendant, u"Брумов Андрей Борисович"_qs);
}

void tst_CaseParserParties::onlyTheFirst120LinesAreLabels()
{
    QString text;
    for (int i = 0; i < 119; ++i)
        text += u"строка %1\n"_qs.arg(i);
    const ParsedAct seen = partiesOf(text + u"Истец: ООО «Кедр»"_qs);
    QCOMPARE(seen.plaintiff, u"ООО «Кедр»"_qs);
    // One more filler line moves the label to 121. Nothing else in the text names a party, so the
    // plaintiff stays empty.
    const ParsedAct unseen = partiesOf(text + u"строка\nИстец: ООО «Кедр»"_qs);
    QCOMPARE(unseen.plaintiff, QString());
}

// The function gets no grammatical case and has to judge by the ending of the last word, so names
// that must not change matter as much as those that must.
void tst_CaseParserParties::hyNominative_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("nominative");

    QTest::newRow("organisation") << u"«Կեդր» ՍՊԸ-ի"_qs << u"«Կեդր» ՍՊԸ"_qs;
    QTest::newRow("surname in -յան") << u"Ա. Բրումյանի"_qs << u"Ա. Բրումյան"_qs;
    // Running the function on its own result must change nothing.
    QTest::newRow("already nominative") << u"Ա. Բրումյան"_qs << u"Ա. Բրումյան"_qs;
    QTest::newRow("a name's genitive after a consonant") << u"Պետրոսի"_qs << u"Պետրոս"_qs;
    // The -ի after a hyphen is an ending only at the very end of the name.
    QTest::newRow("hyphen inside stays") << u"Ա-ի Բ"_qs << u"Ա-ի Բ"_qs;
    QTest::newRow("full name, only the last word declines") << u"Արամ Սարգսյանի"_qs << u"Արամ Սարգսյան"_qs;
    QTest::newRow("patronymic stays genitive") << u"Գարուն Համլետի Ասրյանի"_qs << u"Գարուն Համլետի Ասրյան"_qs;
    // After a vowel the ending is -յի, so two letters go; removing just -ի would leave Աննայ.
    QTest::newRow("name in a vowel") << u"Աննայի"_qs << u"Աննա"_qs;
    // Here the ending is replaced, not removed: -ու becomes -ի.
    QTest::newRow("feminine in -ուհի") << u"Արմենուհու"_qs << u"Արմենուհի"_qs;
    // Another replacement: -թյան becomes -թյուն. The adjectives before the noun stay as they are.
    QTest::newRow("a company's noun")
        << u"«Կեդր» փակ բաժնետիրական ընկերության"_qs << u"«Կեդր» փակ բաժնետիրական ընկերություն"_qs;
    // բանկի ends in -ի like Պետրոսի but must not be cut. Lower case alone doesn't decide this,
    // since ընկերության in the row before is lower case too and does change.
    QTest::newRow("small word stays") << u"ընդդեմ բանկի"_qs << u"ընդդեմ բանկի"_qs;
    QTest::newRow("empty") << QString() << QString();
}

void tst_CaseParserParties::hyNominative()
{
    QFETCH(QString, name);
    QFETCH(QString, nominative);
    QCOMPARE(CaseParser::hyNominative(name), nominative);
}

// Tests partyNominative with the case the sentence gives the party. That case is a hint: clear
// endings in the words themselves outweigh it, and it decides where a form could be read in two
// ways.
void tst_CaseParserParties::nominative_data()
{
    using CaseParser::GramCase;
    QTest::addColumn<QString>("party");
    // The case travels as an int, and nominative() casts it back to GramCase. The type here and in
    // QFETCH must stay the same, or the fetch fails.
    QTest::addColumn<int>("sentenceCase");
    QTest::addColumn<QString>("nominative");
    const int gen = int(GramCase::genitive);
    const int dat = int(GramCase::dative);
    const int nom = int(GramCase::nominative);

    // People: the patronymic tells the gender and the case; surname and initials take the sentence's case.
    QTest::newRow("woman, genitive") << u"Смирновой Анны Петровны"_qs << gen << u"Смирнова Анна Петровна"_qs;
    QTest::newRow("man, dative") << u"Кедрову Игорю Олеговичу"_qs << dat << u"Кедров Игорь Олегович"_qs;
    // "с ограниченной ответственностью" is fixed and stays, but the declining has to resume after
    // it: "кредитной компании" still agrees with the head and becomes "кредитная компания".
    QTest::newRow("kind of organisation after its legal form, genitive")
        << u"общества с ограниченной ответственностью кредитной компании «Ель»"_qs << gen
        << u"Общество с ограниченной ответственностью кредитная компания «Ель»"_qs;
    QTest::newRow("kind of organisation after its legal form, dative")
        << u"обществу с ограниченной ответственностью фирме «Ель»"_qs << dat
        << u"Общество с ограниченной ответственностью фирма «Ель»"_qs;
    QTest::newRow("man, genitive, soft names")
        << u"Заречинского Дмитрия Сергеевича"_qs << gen << u"Заречинский Дмитрий Сергеевич"_qs;
    // Cutting the ending from Павла would leave Павл; the vowel has to come back to give Павел.
    QTest::newRow("fleeting vowel in the given name")
        << u"Ерохина Павла Ильича"_qs << gen << u"Ерохин Павел Ильич"_qs;
    QTest::newRow("woman, dative, -ия")
        << u"Зориной Марии Ильиничне"_qs << dat << u"Зорина Мария Ильинична"_qs;
    // A surname that already has its base form must not lose or gain letters just because the
    // sentence is in the genitive.
    QTest::newRow("surname that does not decline")
        << u"Шпак Юрия Богдановича"_qs << gen << u"Шпак Юрий Богданович"_qs;
    // "Брумова" could be a woman in the nominative or a man in the genitive, and initials don't
    // tell. The genitive passed in settles it as Брумов; the later row with the same text and the
    // nominative case keeps Брумова.
    QTest::newRow("man by the case, initials") << u"Брумова А.Б."_qs << gen << u"Брумов А.Б."_qs;
    // The ending -ой is feminine, so the surname becomes Брумова whatever the initials are.
    QTest::newRow("woman by the ending, initials") << u"Брумовой А.Б."_qs << dat << u"Брумова А.Б."_qs;
    QTest::newRow("initials first") << u"А.Б. Заречинской"_qs << gen << u"А.Б. Заречинская"_qs;
    QTest::newRow("surname with a placeholder") << u"Давыдову ФИО3"_qs << dat << u"Давыдов ФИО3"_qs;
    // The genitive is passed in, but "Петровна" is plainly nominative and wins. Trusting the case
    // alone would turn Смирнова into Смирнов.
    QTest::newRow("already nominative")
        << u"Смирнова Анна Петровна"_qs << gen << u"Смирнова Анна Петровна"_qs;
    QTest::newRow("father's name with оглы")
        << u"Гасанову Эльчину Рафик оглы"_qs << dat << u"Гасанов Эльчин Рафик оглы"_qs;
    QTest::newRow("father's name with кызы")
        << u"Алиевой Лейлы Ильхам кызы"_qs << gen << u"Алиева Лейла Ильхам кызы"_qs;
    // One phrase gives two parties, as in the prosecutor row of parties_data, here with a bare "в
    // интересах".
    QTest::newRow("on behalf of a citizen: two parties")
        << u"прокурора Заречного района в интересах Кедровой Н.П."_qs << gen
        << u"Прокурор Заречного района, Кедрова Н.П."_qs;
    // Organisations and offices: the head noun and the words that agree with it; the rest stays.
    QTest::newRow("company, dative") << u"обществу с ограниченной ответственностью «Луч»"_qs << dat
                                     << u"Общество с ограниченной ответственностью «Луч»"_qs;
    QTest::newRow("closed company, genitive") << u"закрытого акционерного общества \"Лесовоз\""_qs << gen
                                              << u"Закрытое акционерное общество \"Лесовоз\""_qs;
    // "Федеральной налоговой службы" depends on the head noun and stays genitive; only "Инспекции"
    // changes.
    QTest::newRow("feminine head") << u"Инспекции Федеральной налоговой службы по г. Кедровску"_qs << gen
                                   << u"Инспекция Федеральной налоговой службы по г. Кедровску"_qs;
    QTest::newRow("administration") << u"администрации Заречного района"_qs << dat
                                    << u"Администрация Заречного района"_qs;
    // Only the second half of the compound declines; "жилищно" stays.
    QTest::newRow("compound adjective") << u"жилищно-строительному кооперативу «Рассвет»"_qs << dat
                                        << u"Жилищно-строительный кооператив «Рассвет»"_qs;
    // The gender of the office must not pass to the person: "директору" becomes masculine
    // Директор, while "Петровой" stays a woman, Петрова. The company between them is left alone.
    QTest::newRow("masculine office, a woman named after it")
        << u"генеральному директору ООО «Альфа» Петровой Н.Н."_qs << dat
        << u"Генеральный директор ООО «Альфа» Петрова Н.Н."_qs;
    QTest::newRow("participle agreeing with its noun")
        << u"бывшему руководителю должника Сосновой Елене Игоревне"_qs << dat
        << u"Бывший руководитель должника Соснова Елена Игоревна"_qs;
    QTest::newRow("base the word begins with")
        << u"Северо-Западному банку"_qs << dat << u"Северо-Западный банк"_qs;
    // The dative of the adjectives is the same for masculine and neuter, so the noun has to
    // decide: предприятие gives "Государственное унитарное", not "Государственный".
    QTest::newRow("neuter with a soft adjective")
        << u"Государственному унитарному предприятию «Порт»"_qs << dat
        << u"Государственное унитарное предприятие «Порт»"_qs;
    QTest::newRow("entrepreneur with a full name")
        << u"индивидуальному предпринимателю Звякину Василию Григорьевичу"_qs << dat
        << u"Индивидуальный предприниматель Звякин Василий Григорьевич"_qs;
    // Both halves of "приставу-исполнителю" are nouns and both change, unlike the compound
    // adjective above.
    QTest::newRow("office with a hyphen and a name at the end")
        << u"судебному приставу-исполнителю ОСП Заречного района Брумовой А.Б."_qs << dat
        << u"Судебный пристав-исполнитель ОСП Заречного района Брумова А.Б."_qs;
    QTest::newRow("two nouns in apposition")
        << u"индивидуальному предпринимателю главе хозяйства Звякину Василию Григорьевичу"_qs << dat
        << u"Индивидуальный предприниматель глава хозяйства Звякин Василий Григорьевич"_qs;
    // The head and its attribute are both genitive here, so the case can't tell them apart; the
    // attribute stays because it follows the noun.
    QTest::newRow("a genitive attribute stays")
        << u"администрации города Кедровска"_qs << gen << u"Администрация города Кедровска"_qs;
    QTest::newRow("office standing for a person")
        << u"конкурсного управляющего Брумова А.Б."_qs << gen << u"Конкурсный управляющий Брумов А.Б."_qs;
    // "конкурсного управляющего" changes when it heads the name, as in the row before, but here it
    // depends on "обязанности" and stays.
    QTest::newRow("participle governs what follows")
        << u"исполняющего обязанности конкурсного управляющего Лесова Игоря Юрьевича"_qs << gen
        << u"Исполняющий обязанности конкурсного управляющего Лесов Игорь Юрьевич"_qs;
    // The parties are declined separately, so the second starts with a capital letter too.
    QTest::newRow("a list of parties") << u"Брумову А.Б., администрации города Кедровска"_qs << dat
                                       << u"Брумов А.Б., Администрация города Кедровска"_qs;
    // As printed.
    QTest::newRow("abbreviation") << u"ООО «Луч»"_qs << dat << u"ООО «Луч»"_qs;
    // The abbreviation is left as printed, but the person after it still declines.
    QTest::newRow("abbreviation with a person") << u"ИП Брумовой А.Б."_qs << gen << u"ИП Брумова А.Б."_qs;
    QTest::newRow("name in quotes") << u"«Кедровский банк»"_qs << gen << u"«Кедровский банк»"_qs;
    QTest::newRow("placeholder") << u"<ФИО2>"_qs << gen << u"<ФИО2>"_qs;
    QTest::newRow("nominative sentence keeps initials") << u"Брумова А.Б."_qs << nom << u"Брумова А.Б."_qs;
    QTest::newRow("empty") << QString() << gen << QString();
}

void tst_CaseParserParties::nominative()
{
    QFETCH(QString, party);
    QFETCH(int, sentenceCase);
    QFETCH(QString, nominative);
    // Some of these rows need base forms looked up in a dictionary, so a machine without one skips
    // them and doesn't report failures.
    if (!Lexicon::available())
        QSKIP("no Russian Hunspell dictionary on this machine");
    QCOMPARE(CaseParser::partyNominative(party, CaseParser::GramCase(sentenceCase)), nominative);
}

// There is no column for the case, because every row is in the dative and the test passes that
// case itself.
void tst_CaseParserParties::nominativeWithoutDictionary_data()
{
    QTest::addColumn<QString>("party");
    QTest::addColumn<QString>("nominative");

    // Without a dictionary the endings of names and of the nouns that head bodies' names still carry.
    QTest::newRow("person") << u"Кедрову Игорю Олеговичу"_qs << u"Кедров Игорь Олегович"_qs;
    QTest::newRow("company") << u"обществу с ограниченной ответственностью «Луч»"_qs
                             << u"Общество с ограниченной ответственностью «Луч»"_qs;
    QTest::newRow("administration") << u"администрации Заречного района"_qs
                                    << u"Администрация Заречного района"_qs;
    QTest::newRow("office") << u"управлению Федеральной службы"_qs << u"Управление Федеральной службы"_qs;
}

// Points Lexicon at a folder under the temporary path that should not exist, takes the results and
// restores the setting before the first check. A failed check returns at once, so checking earlier
// could leave later tests without a dictionary.
void tst_CaseParserParties::nominativeWithoutDictionary()
{
    QFETCH(QString, party);
    QFETCH(QString, nominative);
    Lexicon::setFolders({QDir::tempPath() + u"/no-dictionary-here"_qs});
    const QString result = CaseParser::partyNominative(party, CaseParser::GramCase::dative);
    // Has to be read while the changed folders are still in force; after the reset it would
    // describe the normal setup.
    const bool available = Lexicon::available();
    Lexicon::setFolders({});
    // Shows that no dictionary was in use; otherwise a good result below would prove nothing about
    // endings.
    QVERIFY(!available);
    QCOMPARE(result, nominative);
}

void tst_CaseParserParties::parse_data()
{
    // Every field, in record order: number, court, judge, title, plaintiff, defendant, others, kind, act
    // date, hearing (with its time when it has one), room, postponement.
    QTest::addColumn<QString>("text");
    // Twelve values by position, with {} for an empty one. A new field needs a place in each row,
    // in the list built by parse(), in the indices of its isEmpty() check and in the count of the
    // empty row.
    QTest::addColumn<QStringList>("fields");

    // Two dates compete: the one after the town is the date of the act, the one after "отложить"
    // is the hearing. The kind of act has to end before "г. Кедровск", since no line break
    // separates them.
    QTest::newRow("postponement written as one line")
        << u"АРБИТРАЖНЫЙ СУД ГОРОДА КЕДРОВСКА ОПРЕДЕЛЕНИЕ об отложении судебного разбирательства г. Кедровск "
           u"15 "
           "января 2024 года Дело № А40-1/2024 ... ОПРЕДЕЛИЛ: отложить судебное разбирательство на 20 "
           "февраля "
           "2024 года в 10 час. 30 мин. в помещении суда, зал № 305."_qs
        << QStringList{u"А40-1/2024"_qs,
                       {},
                       {},
                       {},
                       {},
                       {},
                       {},
                       u"Определение об отложении судебного разбирательства"_qs,
                       u"2024-01-15"_qs,
                       u"2024-02-20T10:30"_qs,
                       u"305"_qs,
                       u"postponed"_qs};
    // The heading is written with spaces between its letters and still has to be recognised. The
    // break until 04.09.2025 10:15 comes first in the text but is superseded by the postponement
    // to 16.09.2025 09:30.
    QTest::newRow("record of a sitting: its last break or postponement is the next sitting")
        << u"П Р О Т О К О Л судебного заседания\nг. Кедровск 2 сентября 2025 года\nВ судебном заседании "
           "объявлялся перерыв до 04.09.2025 до 10 час. 15 мин. После перерыва заседание продолжено. Суд, "
           "совещаясь на месте, определил (протокольное определение): рассмотрение дела отложить на "
           "16.09.2025 в 09:30."_qs
        << QStringList{{},
                       {},
                       {},
                       {},
                       {},
                       {},
                       {},
                       u"Протокол судебного заседания"_qs,
                       u"2025-09-02"_qs,
                       u"2025-09-16T09:30"_qs,
                       {},
                       u"postponed"_qs};
    // A carriage return left at the end of a line would end up in the names. The hour 9:15 comes
    // out as 09:15, the judge's initials move behind the surname, and the last line, not the
    // hearing, gives the date of the act.
    QTest::newRow("summons with labels, CRLF line ends")
        << u"ЗАРЕЧНЫЙ РАЙОННЫЙ СУД Г. КЕДРОВСКА\r\nСУДЕБНАЯ ПОВЕСТКА\r\nДело № 2-77/2024\r\nИстец: Кедрова "
           u"А.С.\r\n"
           "Ответчик: ООО «Кедр»\r\nСудебное заседание состоится 05.04.2024 в 9:15, каб. 12.\r\n"
           "Судья А.Б. Брумова\r\n01.04.2024"_qs
        << QStringList{u"2-77/2024"_qs,
                       u"Заречный районный суд г. Кедровска"_qs,
                       u"Брумова А.Б."_qs,
                       {},
                       u"Кедрова А.С."_qs,
                       u"ООО «Кедр»"_qs,
                       {},
                       u"Повестка"_qs,
                       u"2024-04-01"_qs,
                       u"2024-04-05T09:15"_qs,
                       u"12"_qs,
                       {}};
    // The court's name is taken out of capitals but keeps the abbreviation ՀՀ. The judge's
    // initials stay in front, unlike in the Russian summons.
    QTest::newRow("Armenian claim")
        << u"ՀՀ ԿԵԴՐԱՎԱՆԻ ԸՆԴՀԱՆՈՒՐ ԻՐԱՎԱՍՈՒԹՅԱՆ ԴԱՏԱՐԱՆ\nԳործ թիվ ԿԴ/0001/02/24\nՈՐՈՇՈՒՄ\n"
           "2024 թվականի հունվարի 10-ին\nըստ հայցի Ա. Բրումյանի ընդդեմ «Կեդր» ՍՊԸ-ի՝ վնասի հատուցման պահանջի "
           "մասին\n"
           "ՈՐՈՇԵՑ\nԴատական նիստը նշանակել 2024 թվականի փետրվարի 12-ին, ժամը 12:00, դահլիճ N 2:\nԴատավոր՝ Լ. Տիխոնյան"_qs
        << QStringList{u"ԿԴ/0001/02/24"_qs,
                       u"ՀՀ Կեդրավանի ընդհանուր իրավասության դատարան"_qs,
                       u"Լ. Տիխոնյան"_qs,
                       u"վնասի հատուցման պահանջի մասին"_qs,
                       u"Ա. Բրումյան"_qs,
                       u"«Կեդր» ՍՊԸ"_qs,
                       {},
                       u"Որոշում"_qs,
                       u"2024-01-10"_qs,
                       u"2024-02-12T12:00"_qs,
                       u"2"_qs,
                       {}};
    QTest::newRow("empty") << QString() << QStringList(12);
}

// Turns the parsed act into the same flat list of strings as the row, so one comparison covers all
// fields and shows the position of the first difference.
void tst_CaseParserParties::parse()
{
    QFETCH(QString, text);
    QFETCH(QStringList, fields);

    const ParsedAct a = CaseParser::parse(text);
    // A date that was not found becomes an empty string. Converting to local time keeps the day as
    // written: local midnight east of Greenwich is still the previous day in UTC.
    const auto day = [](const std::optional<QDateTime> &d) {
        return d ? d->toLocalTime().toString(u"yyyy-MM-dd"_qs) : QString();
    };
    // Three outcomes: no hearing gives an empty string, a hearing with a time gives a form like
    // 2024-02-20T10:30, and one without a time gives the day alone, so a midnight that was not in
    // the text doesn't show up.
    const QString hearing = !a.hearing         ? QString()
                            : a.hearingHasTime ? a.hearing->toLocalTime().toString(u"yyyy-MM-dd'T'HH:mm"_qs)
                                               : day(a.hearing);
    const QStringList actual{a.number, a.court,     a.judge,
                             a.title,  a.plaintiff, a.defendant,
                             a.others, a.actType,   day(a.actDate),
                             hearing,  a.room,      a.isPostponement ? u"postponed"_qs : QString()};
    QCOMPARE(actual, fields);
    // An act counts as empty when number, court, title, plaintiff, defendant and hearing are all
    // missing. Judge, others, kind, act date, room and postponement don't count, so the record of
    // a sitting above is not empty only because of its hearing.
    QCOMPARE(a.isEmpty(), fields.at(0).isEmpty() && fields.at(1).isEmpty() && fields.at(3).isEmpty() &&
                              fields.at(4).isEmpty() && fields.at(5).isEmpty() && fields.at(9).isEmpty());
    // The same text always gives the same act.
    QCOMPARE(CaseParser::parse(text), a);
}

// The .moc include below is needed because the class with Q_OBJECT is declared in a .cpp; without
// it the meta-object code would be missing at link time.
PELLANOR_TEST_MAIN(tst_CaseParserParties)
#include "tst_CaseParserParties.moc"
