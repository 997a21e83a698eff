/*
 * Checks how CaseParser turns the text of a Russian or Armenian court act into the fields of a
 * ParsedAct. normalize() repairs spacing, line ends and characters; splitLines() and flatten()
 * then give the two forms the extractors read: court() takes both, while caseNumber(), actType()
 * and judge() take the flat one. Most tests are tables of a text and its expected result, where an
 * empty result means that nothing may be found. The rows often come in pairs that differ in one
 * detail, which shows the rule that decides. The last tests cover parse() as a whole and its
 * limits on length.
 */
#include "CaseParser.h"
#include "TestMain.h"

#include <QRegularExpression>
#include <QSet>
#include <QTest>

// Text operations of the parser and its extractors of case number, court, act kind and judge.
class tst_CaseParser : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls the slot with the _data suffix first and then runs its partner once for each
    // row; a slot without such a partner runs once.
    void normalize_data();
    void normalize();
    void textForms();
    void emptyText();
    void isEmpty();
    void clean_data();
    void clean();
    void properCase_data();
    void properCase();
    void caseNumber_data();
    void caseNumber();
    void headingCourt_data();
    void headingCourt();
    void courtInText_data();
    void courtInText();
    void courtNominative_data();
    void courtNominative();
    void actType_data();
    void actType();
    void judge_data();
    void judge();
    void fixInitials_data();
    void fixInitials();
    void parsePicksTheFieldsOfThisStep();
    void readsAtMostTheLimit_data();
    void readsAtMostTheLimit();
    void headAndTail_data();
    void headAndTail();
};

// Unlike QString(count, char), this repeats units of several characters, such as a word with its
// space or a surrogate pair. Zero or fewer times gives an empty string.
static QString repeated(const QString &unit, int times)
{
    QString s;
    for (int i = 0; i < times; ++i)
        s += unit;
    return s;
}

void tst_CaseParser::normalize_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");

    QTest::newRow("letter-spaced heading") << u"Р Е Ш Е Н И Е"_qs << u"РЕШЕНИЕ"_qs;
    QTest::newRow("letter-spaced, then a word") << u"О П Р Е Д Е Л Е Н И Е суда"_qs << u"ОПРЕДЕЛЕНИЕ суда"_qs;
    // ՈՒ is one Armenian letter written with two characters. A group of two must not break the
    // run, so the six groups here become one word.
    QTest::newRow("Armenian letter-spaced with ՈՒ") << u"Ո Ր Ո Շ ՈՒ Մ"_qs << u"ՈՐՈՇՈՒՄ"_qs;
    // The lost space is put back before the words that name the keeping of the record. The
    // initials stay glued to the surname at this step; judge() copes with that itself.
    QTest::newRow("space lost before the clerk's words")
        << u"судьи Л.П.Сорокинойпри ведении протокола"_qs << u"судьи Л.П.Сорокиной при ведении протокола"_qs;
    QTest::newRow("section word spaced in small letters") << u"у с т а н о в и л:"_qs << u"установил:"_qs;
    // Russian has words of one letter, and these four are such words, so a short run of small
    // letters must not be joined. The nine letters of установил in the row above are.
    QTest::newRow("four one-letter words stay") << u"а и в с"_qs << u"а и в с"_qs;
    QTest::newRow("capital initials are not words") << u"А.Б. Брумова"_qs << u"А.Б. Брумова"_qs;
    // Before a small letter the hyphen and the line break both go: взыска- and нии give взыскании.
    // The next row shows that the indent of the second line goes with them.
    QTest::newRow("hyphenation at a line end") << u"о взыска-\nнии долга"_qs << u"о взыскании долга"_qs;
    QTest::newRow("hyphenation, indented next line") << u"о взыска-\n   нии"_qs << u"о взыскании"_qs;
    // A capital after the break suggests a name that really has a hyphen, so both the hyphen and
    // the break are kept.
    QTest::newRow("hyphen before a capital stays") << u"Ростов-\nНа-Дону"_qs << u"Ростов-\nНа-Дону"_qs;
    QTest::newRow("guillemets stay") << u"ООО «Кедр»"_qs << u"ООО «Кедр»"_qs;
    // The mark “ opens the first name and closes the second, so opening and closing marks can't be
    // told apart by character; all three kinds become the same plain quote.
    QTest::newRow("curly quotes become ASCII") << u"ООО “Кедр” и „Лес“"_qs << u"ООО \"Кедр\" и \"Лес\""_qs;
    // CR followed by LF counts as one break, not two, and a lone CR is a break as well.
    QTest::newRow("CRLF and CR") << u"a\r\nb\rc"_qs << u"a\nb\nc"_qs;
    // No-break, narrow, figure and thin spaces, the tab and the form feed all become a plain
    // space, so later patterns need to know just one kind.
    QTest::newRow("odd spaces, collapsed")
        << u"ст.\u00A0125\u202FУПК\u2007РФ\u2009и\tв\fсуд"_qs << u"ст. 125 УПК РФ и в суд"_qs;
    QTest::newRow("runs of spaces") << u"Дело   №    5"_qs << u"Дело № 5"_qs;
    // The soft hyphen vanishes without leaving a space, or the word would fall into two.
    QTest::newRow("soft hyphen") << u"взыс\u00ADкании"_qs << u"взыскании"_qs;
    // и followed by the combining breve U+0306 becomes the single letter й, so the word compares
    // equal to one typed the usual way.
    QTest::newRow("decomposed letters are composed") << u"Заречныи\u0306"_qs << u"Заречный"_qs;
    // Breaks are kept here, even two in a row, because splitLines() still needs them to find the
    // lines.
    QTest::newRow("line breaks stay") << u"СУД\n\nДело"_qs << u"СУД\n\nДело"_qs;
    QTest::newRow("empty") << QString() << QString();
}

void tst_CaseParser::normalize()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(CaseParser::normalize(text), expected);
}

void tst_CaseParser::textForms()
{
    const QString n = CaseParser::normalize(u"Истец\r\nКедр"_qs);
    QCOMPARE(CaseParser::splitLines(n), (QStringList{u"Истец"_qs, u"Кедр"_qs}));
    QCOMPARE(CaseParser::flatten(n), u"Истец Кедр"_qs);

    // Lines with nothing but spaces and tabs disappear in splitLines(), and the others are trimmed
    // at both ends.
    const QString spaced = CaseParser::normalize(u"  первая  \n\n \t \n\tвторая\t\n"_qs);
    QCOMPARE(CaseParser::splitLines(spaced), (QStringList{u"первая"_qs, u"вторая"_qs}));
    // flatten() turns each run of spaces, tabs and breaks into one space but does not trim, so one
    // space remains at either end of the result.
    QCOMPARE(CaseParser::flatten(spaced), u" первая вторая "_qs);
}

// A null text must give exactly a default ParsedAct, with no placeholder in a field. Text made of
// spaces and breaks counts as empty too.
void tst_CaseParser::emptyText()
{
    const ParsedAct act = CaseParser::parse(QString());
    QVERIFY(act.isEmpty());
    QCOMPARE(act, ParsedAct());
    QVERIFY(act.number.isEmpty() && act.court.isEmpty() && act.judge.isEmpty() && act.actType.isEmpty());
    QVERIFY(!act.actDate && !act.hearing && !act.hearingHasTime && !act.isPostponement && act.room.isEmpty());
    QVERIFY(CaseParser::parse(u"   \n\n  "_qs).isEmpty());
}

// An act counts as empty until it holds something that points to a particular case. The six fields
// set first don't do that, not even together; a number, title, court or party does so alone.
void tst_CaseParser::isEmpty()
{
    ParsedAct act;
    act.judge = u"А.Б. Брумова"_qs;
    act.actDate = QDateTime(QDate(2024, 1, 15), QTime(0, 0));
    act.others = u"АО «Лес»"_qs;
    act.actType = u"Определение"_qs;
    act.room = u"5"_qs;
    act.isPostponement = true;
    QVERIFY(act.isEmpty());

    // A date with a time alone is in any note; with the act's kind or judge it is a court's hearing.
    ParsedAct withHearing;
    withHearing.hearing = QDateTime(QDate(2024, 2, 20), QTime(10, 30));
    QVERIFY(withHearing.isEmpty());
    withHearing.actType = u"Определение"_qs;
    QVERIFY(!withHearing.isEmpty());
    // Removes the kind again, so that the next check rests on the judge and the hearing alone.
    withHearing.actType.clear();
    withHearing.judge = u"А.Б. Брумова"_qs;
    QVERIFY(!withHearing.isEmpty());

    // Pointers to members let one loop try the five fields that are enough by themselves. A new
    // act in each round keeps a field set earlier from hiding a later one that is not looked at.
    for (QString ParsedAct::*field : {&ParsedAct::number, &ParsedAct::title, &ParsedAct::court,
                                      &ParsedAct::plaintiff, &ParsedAct::defendant}) {
        ParsedAct one;
        one.*field = u"x"_qs;
        QVERIFY(!one.isEmpty());
        // Comparison must notice each of these fields too, since emptyText() relies on it.
        QVERIFY(one != ParsedAct());
    }
}

void tst_CaseParser::clean_data()
{
    QTest::addColumn<QString>("text");
    // The longest text kept uncut, in characters. The ellipsis is added on top of it, so a cut
    // result can be one character longer than this.
    QTest::addColumn<int>("max");
    QTest::addColumn<QString>("expected");

    // Removing the parentheses leaves a comma and spaces at the end, and these are trimmed
    // afterwards; in the other order the comma would stay.
    QTest::newRow("remark and taxpayer number") << u"ООО «Кедр» (ИНН 123) , "_qs << 240 << u"ООО «Кедр»"_qs;
    QTest::newRow("taxpayer number after a comma") << u"ООО «Кедр», ИНН 123"_qs << 240 << u"ООО «Кедр»"_qs;
    QTest::newRow("dashes and colon") << u" — Истец: "_qs << 240 << u"Истец"_qs;
    // Both marks are found in small letters, with or without a colon, and each goes together with
    // its digits and the comma between them.
    QTest::newRow("registration numbers, any case")
        << u"ИП Брумов А.Б. огрнип: 304123456789012, инн 7701"_qs << 240 << u"ИП Брумов А.Б."_qs;
    QTest::newRow("Armenian taxpayer number") << u"«Կեդր» ՍՊԸ ՀՎՀՀ 02512345"_qs << 240 << u"«Կեդր» ՍՊԸ"_qs;
    QTest::newRow("three levels of parentheses")
        << u"АО «Лес» (адрес (корп. (2))) ;"_qs << 240 << u"АО «Лес»"_qs;
    // Nesting is followed three levels deep. Here the inner three levels are removed, and the
    // outermost pair stays with its own text, а.
    QTest::newRow("four levels leave the outer one") << u"АО (а (б (в (г))))"_qs << 240 << u"АО (а)"_qs;
    // The Armenian mark ՝ is trimmed at both ends, like the dashes, colons and commas of the
    // Russian rows.
    QTest::newRow("Armenian comma trimmed") << u"՝Կեդր՝"_qs << 240 << u"Կեդր"_qs;
    QTest::newRow("inner runs of spaces") << u"ООО  «Кедр»\n\nи  АО"_qs << 240 << u"ООО «Кедр» и АО"_qs;
    // The first 240 characters are 239 letters and a space. The space is trimmed before the
    // ellipsis is added, so none stands in front of it.
    QTest::newRow("241 characters, 240th a space")
        << (QString(239, u'я') + u' ' + u'я') << 240 << (QString(239, u'я') + u'…');
    QTest::newRow("exactly 240 characters") << QString(240, u'я') << 240 << QString(240, u'я');
    // Six characters are kept, Жалоба, and the ellipsis makes seven.
    QTest::newRow("shorter maximum") << u"Жалоба на постановление"_qs << 6 << u"Жалоба…"_qs;
    QTest::newRow("empty") << QString() << 240 << QString();
}

void tst_CaseParser::clean()
{
    QFETCH(QString, text);
    QFETCH(int, max);
    QFETCH(QString, expected);
    QCOMPARE(CaseParser::clean(text, max), expected);
}

void tst_CaseParser::properCase_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");

    // The place keeps a capital, while районный, суд and г. get small letters: the words that
    // belong to any court's name are told from those that belong to this one.
    QTest::newRow("district court") << u"ЗАРЕЧНЫЙ РАЙОННЫЙ СУД Г. КЕДРОВСКА"_qs
                                    << u"Заречный районный суд г. Кедровска"_qs;
    // Inside a word the capitals ԵՎ become the single small letter և, as Armenian spells it.
    QTest::newRow("Armenian ligature inside a word")
        << u"ԵՐԵՎԱՆԻ ՔԱՂԱՔԱՑԻԱԿԱՆ ԴԱՏԱՐԱՆ"_qs << u"Երևանի քաղաքացիական դատարան"_qs;
    // At the start of a word the pair stays two letters, Եվ, because և has no capital form of its
    // own.
    QTest::newRow("Armenian ligature not at a word's start")
        << u"ԵՎՐՈՊԱԿԱՆ ԴԱՏԱՐԱՆ"_qs << u"Եվրոպական դատարան"_qs;
    // суд gets a small letter inside a name, but the first word takes a capital whatever it is. РФ
    // stays as an abbreviation.
    QTest::newRow("first word capitalised though listed")
        << u"СУД ПО ИНТЕЛЛЕКТУАЛЬНЫМ ПРАВАМ РФ"_qs << u"Суд по интеллектуальным правам РФ"_qs;
    QTest::newRow("Armenian court") << u"ՀՀ ԱՆՏԱՌԱՅԻՆ ՄԱՐԶԻ ԸՆԴՀԱՆՈՒՐ ԻՐԱՎԱՍՈՒԹՅԱՆ ԴԱՏԱՐԱՆ"_qs
                                    << u"ՀՀ Անտառային մարզի ընդհանուր իրավասության դատարան"_qs;
    QTest::newRow("ordinary case stays") << u"Заречный районный суд"_qs << u"Заречный районный суд"_qs;
    QTest::newRow("no letters") << u"12345"_qs << u"12345"_qs;
    // Four capitals among five letters are exactly 80 percent, and that is not yet enough for the
    // text to count as written in capitals.
    QTest::newRow("exactly four fifths capitals stays") << u"АБВГд"_qs << u"АБВГд"_qs;
    QTest::newRow("abbreviations and numbers")
        << u"МИРОВОЙ СУДЬЯ СУДЕБНОГО УЧАСТКА № 5 ООО"_qs << u"Мировой судья судебного участка № 5 ООО"_qs;
    // Short words in capitals may be abbreviations, as ООО in the row above; в and г. are known
    // words and become small all the same.
    QTest::newRow("short listed word lower-cased") << u"СУД В Г. КЕДРОВСКЕ"_qs << u"Суд в г. Кедровске"_qs;
    // The second word looks three letters long, as ООО is, and would stay in capitals. Its
    // combining mark U+0308 makes it four code points, so it is treated as an ordinary word.
    QTest::newRow("scalars, not characters, count") << u"СУД Е\u0308ЖЗ"_qs << u"Суд Е\u0308жз"_qs;
    QTest::newRow("runs of spaces collapse") << u"АРБИТРАЖНЫЙ   СУД"_qs << u"Арбитражный суд"_qs;
}

void tst_CaseParser::properCase()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(CaseParser::properCase(text), expected);
}

void tst_CaseParser::caseNumber_data()
{
    QTest::addColumn<QString>("flat");
    QTest::addColumn<QString>("expected");

    // A letter glued to the year belongs to the number and is kept.
    QTest::newRow("arbitration with the court's own tail")
        << u"Дело № А48-4458/03-17б"_qs << u"А48-4458/03-17б"_qs;
    // Further groups after the year are kept as well, up to the space before the town.
    QTest::newRow("arbitration with numbers after the year")
        << u"дело № А14-6083/2009/230/12 г. Кедровск"_qs << u"А14-6083/2009/230/12"_qs;
    // Here the district's number stands between the slash and the year, 73-2025, so what follows
    // the slash is not always the year. The next rows try one and three digits.
    QTest::newRow("magistrate's district before the year")
        << u"Дело № 2-512/73-2025"_qs << u"2-512/73-2025"_qs;
    QTest::newRow("magistrate's single-digit district") << u"дело № 2-77/3-2026"_qs << u"2-77/3-2026"_qs;
    QTest::newRow("magistrate's three-digit district") << u"Дело № 2-51/204-2026"_qs << u"2-51/204-2026"_qs;
    // A number that starts with letters needs the word материал before it. After a bare sign, as
    // in the order two rows below, the same shape gives nothing.
    QTest::newRow("a material numbered by letters") << u"Материал № Т-318/2026"_qs << u"Т-318/2026"_qs;
    QTest::newRow("a material's letters before a quoted case")
        << u"Материал № Т-318/2026 ... по делу № 2-55/2025"_qs << u"Т-318/2026"_qs;
    QTest::newRow("letters after a bare sign are not a case") << u"приказ № К-15/2024"_qs << QString();
    QTest::newRow("dashes only") << u"к делу №1-55-20"_qs << u"1-55-20"_qs;
    // The prefix may mix capital and small Armenian letters, and its case is left as it was.
    QTest::newRow("Armenian letters in both cases") << u"գործ ՍնԴ/0311/04/25"_qs << u"ՍնԴ/0311/04/25"_qs;

    QTest::newRow("arbitration") << u"Дело № А40-12345/2024"_qs << u"А40-12345/2024"_qs;
    // The Latin A is replaced by the Cyrillic letter, the en dash by a hyphen, and the spaces
    // around dash and slash go. Thus two spellings of one case give equal strings. A year of two
    // digits is not expanded.
    QTest::newRow("arbitration, Latin A and spaces") << u"A40 – 12345 / 24"_qs << u"А40-12345/24"_qs;
    QTest::newRow("arbitration, em dash") << u"дело А56—7/2023"_qs << u"А56-7/2023"_qs;
    QTest::newRow("arbitration, three-digit court") << u"№ А100-55/2023"_qs << u"А100-55/2023"_qs;
    // With a letter or digit right before the А, the whole is refused rather than read from the А
    // on, which would give another case's number.
    QTest::newRow("letter before the A") << u"КА40-1/2024"_qs << QString();
    QTest::newRow("digit before the A") << u"5А40-1/2024"_qs << QString();
    // The groups after the year stay, but the single letter after the space is dropped.
    QTest::newRow("arbitration with a judge's suffix")
        << u"г. Кедровск Дело № А40-151844/21-123-456 Б"_qs << u"А40-151844/21-123-456"_qs;
    // An arbitration number is preferred to a general one although it stands later.
    QTest::newRow("arbitration wins over an earlier number")
        << u"Дело № 2-1/2024 ... по делу № А40-5/2024"_qs << u"А40-5/2024"_qs;
    // Unlike the row above, the kind word РЕШЕНИЕ stands between the two numbers here. The
    // arbitration number is then only a mention in the body, and the heading's number stays.
    QTest::newRow("the heading's number over another court's case in the body")
        << u"Дело № 2-31/2026 РЕШЕНИЕ ... юрист занят в Арбитражном суде по делу № А12-777/2025"_qs
        << u"2-31/2026"_qs;
    // Two numbers of the same general form: the first one wins.
    QTest::newRow("this court's number before the first instance's")
        << u"Дело № 33-100/2024 ... на решение по делу № 2-555/2023"_qs << u"33-100/2024"_qs;
    QTest::newRow("three-part general number") << u"Дело № 2-3-417/2022"_qs << u"2-3-417/2022"_qs;
    QTest::newRow("older cassation number")
        << u"от 14 октября 2008 г. N КГ-А55/1234-07"_qs << u"КГ-А55/1234-07"_qs;
    // Supreme Court numbers compete by position. This one comes first and wins; the rows further
    // down put another number first, and then that one wins.
    QTest::newRow("Supreme Court number before the case below")
        << u"от 11 апреля 2024 г. N 305-ЭС24-5678 ... по делу N А55-1/2023"_qs << u"305-ЭС24-5678"_qs;
    QTest::newRow("Supreme Court number with letter parts")
        << u"Дело № 7-КГ24-12-К3"_qs << u"7-КГ24-12-К3"_qs;
    QTest::newRow("Supreme Arbitration Court number")
        << u"N ВАС-1765/10 ... дело N А57-7/08"_qs << u"ВАС-1765/10"_qs;
    QTest::newRow("a Supreme Court number quoted later loses")
        << u"Дело № А40-5/2024 ... определение Верховного Суда № 305-ЭС18-1234"_qs << u"А40-5/2024"_qs;
    // The same two forms as in the next row but one, in the opposite order: whichever comes first
    // is taken.
    QTest::newRow("a Supreme Court number quoted after a general one loses")
        << u"Дело № 2-1/2024 ... определение N 5-КГ18-300"_qs << u"2-1/2024"_qs;
    QTest::newRow("Supreme Court number before a general one")
        << u"от 3 марта 2024 г. N 5-КГ24-7 ... по делу № 2-1/2023"_qs << u"5-КГ24-7"_qs;
    QTest::newRow("an older cassation number quoted after a general one loses")
        << u"Дело № 2-1/2024 ... постановление N КГ-А55/1234-07"_qs << u"2-1/2024"_qs;
    QTest::newRow("Armenian") << u"ԵԴ / 12345 / 02 / 24"_qs << u"ԵԴ/12345/02/24"_qs;
    QTest::newRow("Armenian, compact") << u"Գործ թիվ ԵԴ/12345/02/23"_qs << u"ԵԴ/12345/02/23"_qs;
    QTest::newRow("Armenian, letters and a digit") << u"գործ ԵԱՔԴ1/0123/02/22"_qs << u"ԵԱՔԴ1/0123/02/22"_qs;
    // The Armenian form wins even when it comes second.
    QTest::newRow("Armenian, wins over a Russian form")
        << u"№ 2-1/2024 ՎԴ/5678/05/23"_qs << u"ՎԴ/5678/05/23"_qs;
    QTest::newRow("general") << u"Дело № 2-1234/2024"_qs << u"2-1234/2024"_qs;
    QTest::newRow("general, spaced, en dash") << u"дело №2 – 1234 / 24"_qs << u"2-1234/24"_qs;
    QTest::newRow("material") << u"материал № 13-55/2023"_qs << u"13-55/2023"_qs;
    QTest::newRow("proceedings, N") << u"производство N 5-12/2024"_qs << u"5-12/2024"_qs;
    QTest::newRow("case in the genitive") << u"по делу №1-45/2024"_qs << u"1-45/2024"_qs;
    // Digits after a bare № are enough, without the word дело; this is looser than for numbers
    // that start with letters.
    QTest::newRow("appeal, through the second prefix") << u"№ 33-1234/2024"_qs << u"33-1234/2024"_qs;
    QTest::newRow("administrative") << u"Дело № 2а-567/2024"_qs << u"2а-567/2024"_qs;
    QTest::newRow("administrative appeal") << u"Дело № 33а-1234/2024"_qs << u"33а-1234/2024"_qs;
    QTest::newRow("cassation with a slash") << u"Дело № 88-12/2024 ... № 8Г-1/2024"_qs << u"88-12/2024"_qs;
    // The earlier number in parentheses is part of the result, joined without the space.
    QTest::newRow("earlier number in parentheses")
        << u"Дело № 2-1234/2024 (2-567/2023)"_qs << u"2-1234/2024(2-567/2023)"_qs;
    // The sign alone, with no digits after it, must not produce a number.
    QTest::newRow("no number") << u"Дело о взыскании, № не указан"_qs << QString();
    QTest::newRow("empty") << QString() << QString();
}

void tst_CaseParser::caseNumber()
{
    QFETCH(QString, flat);
    QFETCH(QString, expected);
    QCOMPARE(CaseParser::caseNumber(flat), expected);
}

void tst_CaseParser::headingCourt_data()
{
    // Lines as splitLines() gives them, from the top of the act.
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QString>("expected");

    // In Armenian the court word comes last, so a name spread over lines is collected upwards from
    // it. The Russian rows go the other way and look for the region below.
    QTest::newRow("Armenian name on three lines")
        << QStringList{u"ՀԱՅԱՍՏԱՆԻ ՀԱՆՐԱՊԵՏՈՒԹՅԱՆ"_qs, u"ԼՈՌՈՒ ՄԱՐԶԻ"_qs,
                       u"ԸՆԴՀԱՆՈՒՐ ԻՐԱՎԱՍՈՒԹՅԱՆ ԴԱՏԱՐԱՆ"_qs}
        << u"Հայաստանի Հանրապետության Լոռու մարզի ընդհանուր իրավասության դատարան"_qs;
    QTest::newRow("Armenian town and jurisdiction above")
        << QStringList{u"ԵՐԵՎԱՆԻ ԸՆԴՀԱՆՈՒՐ ԻՐԱՎԱՍՈՒԹՅԱՆ"_qs, u"ՔՐԵԱԿԱՆ ԴԱՏԱՐԱՆ"_qs}
        << u"Երևանի ընդհանուր իրավասության քրեական դատարան"_qs;
    // The line above holds the formula in the state's name, and the name below is already whole,
    // so nothing is added from above.
    QTest::newRow("Armenian formula above a whole name")
        << QStringList{u"ՀԱՆՈՒՆ ՀԱՅԱՍՏԱՆԻ ՀԱՆՐԱՊԵՏՈՒԹՅԱՆ"_qs, u"ՀԱՅԱՍՏԱՆԻ ՀԱՆՐԱՊԵՏՈՒԹՅԱՆ ՎՃՌԱԲԵԿ ԴԱՏԱՐԱՆ"_qs}
        << u"Հայաստանի Հանրապետության վճռաբեկ դատարան"_qs;

    // The court is named by its own town, so the state's name above is left out. The row about the
    // court under the state's name is the opposite case: that name has no place, takes the state's
    // and puts it into the genitive.
    QTest::newRow("the state's heading above a court with its own town")
        << QStringList{u"ՀԱՅԱՍՏԱՆԻ ՀԱՆՐԱՊԵՏՈՒԹՅՈՒՆ"_qs, u"ԱՆՏԱՌԱՅԻՆԻ ԸՆԴՀԱՆՈՒՐ ԻՐԱՎԱՍՈՒԹՅԱՆ ԴԱՏԱՐԱՆ"_qs}
        << u"Անտառայինի ընդհանուր իրավասության դատարան"_qs;
    QTest::newRow("the state's heading on the court's line")
        << QStringList{u"Հայաստանի Հանրապետություն վերաքննիչ քրեական դատարան"_qs}
        << u"Հայաստանի Հանրապետության վերաքննիչ քրեական դատարան"_qs;
    // The next line is added because it names a region; the line after that holds the act's kind
    // and ends the name.
    QTest::newRow("region on the next line")
        << QStringList{u"Арбитражный суд"_qs, u"Ямало-Ненецкого автономного округа"_qs, u"ОПРЕДЕЛЕНИЕ"_qs}
        << u"Арбитражный суд Ямало-Ненецкого автономного округа"_qs;
    QTest::newRow("court in capitals, region in ordinary case below")
        << QStringList{u"СОСНОВСКИЙ РАЙОННЫЙ СУД"_qs, u"Кедровской области"_qs, u"РЕШЕНИЕ"_qs}
        << u"Сосновский районный суд Кедровской области"_qs;
    // The name already ends with a region, so the line below is not added although it names a
    // district.
    QTest::newRow("court in capitals with its region, no second region")
        << QStringList{u"СОСНОВСКИЙ РАЙОННЫЙ СУД КЕДРОВСКОЙ ОБЛАСТИ"_qs, u"Еловского района"_qs}
        << u"Сосновский районный суд Кедровской области"_qs;
    QTest::newRow("jurisdiction on the next line, capitals")
        << QStringList{u"ВОСЬМОЙ КАССАЦИОННЫЙ СУД"_qs, u"ОБЩЕЙ ЮРИСДИКЦИИ"_qs}
        << u"Восьмой кассационный суд общей юрисдикции"_qs;
    // Parentheses in a name usually hold a remark and are removed, as in the last row of this
    // table. After a republic's name they give its other name and stay.
    QTest::newRow("a place's other name in parentheses")
        << QStringList{u"Арбитражный суд Республики Кедр (Кедрия)"_qs}
        << u"Арбитражный суд Республики Кедр (Кедрия)"_qs;
    QTest::newRow("a place's other name in parentheses, capitals")
        << QStringList{u"АРБИТРАЖНЫЙ СУД РЕСПУБЛИКИ КЕДР (КЕДРИЯ)"_qs}
        << u"Арбитражный суд Республики Кедр (Кедрия)"_qs;
    // A name that ends with a town may still take its region from the next line, but not a second
    // town, as the next row shows.
    QTest::newRow("a town goes on with its region on the next line")
        << QStringList{u"Заречный районный суд г. Кедровска"_qs, u"Кедровской области"_qs}
        << u"Заречный районный суд г. Кедровска Кедровской области"_qs;
    QTest::newRow("a town takes no other town from the next line")
        << QStringList{u"Заречный районный суд г. Кедровска"_qs, u"г. Лесногорск"_qs}
        << u"Заречный районный суд г. Кедровска"_qs;
    QTest::newRow("a name that ends with its region is whole")
        << QStringList{u"Лесной районный суд Кедровской области"_qs, u"Заречного района"_qs}
        << u"Лесной районный суд Кедровской области"_qs;

    QTest::newRow("arbitration court in capitals")
        << QStringList{u"АРБИТРАЖНЫЙ СУД ГОРОДА КЕДРОВСКА"_qs, u"ОПРЕДЕЛЕНИЕ"_qs}
        << u"Арбитражный суд города Кедровска"_qs;
    QTest::newRow("Armenian court in capitals")
        << QStringList{u"ՀՀ ԱՆՏԱՌԱՅԻՆ ՄԱՐԶԻ ԸՆԴՀԱՆՈՒՐ ԻՐԱՎԱՍՈՒԹՅԱՆ ԴԱՏԱՐԱՆ"_qs}
        << u"ՀՀ Անտառային մարզի ընդհանուր իրավասության դատարան"_qs;
    // The court word is found inside դատարանի; its case ending and the word after it are dropped.
    QTest::newRow("Armenian court word inside a longer word")
        << QStringList{u"Վերաքննիչ քաղաքացիական դատարանի որոշում"_qs} << u"Վերաքննիչ քաղաքացիական դատարան"_qs;
    // A bare genitive is not taken as a heading. With the act's kind before it, as in a later row,
    // the genitive is accepted and turned into the nominative.
    QTest::newRow("genitive heading does not qualify")
        << QStringList{u"Заречного районного суда"_qs} << QString();
    QTest::newRow("address excluded")
        << QStringList{u"Заречный районный суд г. Кедровска, адрес: ул. Лесная, 1"_qs} << QString();
    QTest::newRow("case line excluded") << QStringList{u"Дело № 2-1/2024 Заречный суд"_qs} << QString();
    // A line that starts with the judge is passed over, and the search goes on with the next line.
    QTest::newRow("judge line excluded")
        << QStringList{u"Судья Заречного суда"_qs, u"Верховный Суд"_qs} << u"Верховный Суд"_qs;
    // The shortest line accepted has six characters: the first line here has five, the second six.
    QTest::newRow("5 characters skipped, 6 taken") << QStringList{u"в суд"_qs, u"Суд РФ"_qs} << u"Суд РФ"_qs;
    // Two limits meet here. The line has 4 + 156 = 160 characters, the longest accepted, and the
    // name is then cut to 140: the first 4, 136 letters and an ellipsis.
    QTest::newRow("160 characters taken")
        << QStringList{u"суд "_qs + QString(156, u'я')} << QString(u"суд "_qs + QString(136, u'я') + u'…');
    QTest::newRow("161 characters skipped") << QStringList{u"суд "_qs + QString(157, u'я')} << QString();
    // One word and 13 more make 14, the most a heading may have; one more and the line is taken
    // for running text.
    QTest::newRow("14 words taken") << QStringList{u"суд"_qs + repeated(u" а"_qs, 13)}
                                    << QString(u"суд"_qs + repeated(u" а"_qs, 13));
    QTest::newRow("15 words skipped") << QStringList{u"суд"_qs + repeated(u" а"_qs, 14)} << QString();
    // Only the first 30 lines are searched. With 30 lines of the act's kind above it the court is
    // out of reach, with 29 it is still found.
    QStringList thirty(30, u"ОПРЕДЕЛЕНИЕ"_qs);
    QTest::newRow("31st line never looked at") << (thirty + QStringList{u"АРБИТРАЖНЫЙ СУД"_qs}) << QString();
    QStringList twentyNine(29, u"ОПРЕДЕЛЕНИЕ"_qs);
    QTest::newRow("30th line looked at")
        << (twentyNine + QStringList{u"АРБИТРАЖНЫЙ СУД"_qs}) << u"Арбитражный суд"_qs;
    QTest::newRow("a line with a verb is no heading")
        << QStringList{u"в суд поступило заявление"_qs} << QString();
    QTest::newRow("a line with a comma is no heading")
        << QStringList{u"Руководствуясь статьей 184 АПК РФ, суд"_qs} << QString();
    QTest::newRow("two lines in capitals")
        << QStringList{u"АРБИТРАЖНЫЙ СУД"_qs, u"СОСНОВСКОГО ОКРУГА"_qs, u"ОПРЕДЕЛЕНИЕ"_qs}
        << u"Арбитражный суд Сосновского округа"_qs;
    QTest::newRow("hyphenated region in capitals")
        << QStringList{u"АРБИТРАЖНЫЙ СУД ЗАПАДНО-СОСНОВСКОГО ОКРУГА"_qs}
        << u"Арбитражный суд Западно-Сосновского округа"_qs;
    // For the highest court Суд keeps its capital, while the other courts get a small letter
    // there.
    QTest::newRow("the highest court writes Суд")
        << QStringList{u"ВЕРХОВНЫЙ СУД"_qs, u"РОССИЙСКОЙ ФЕДЕРАЦИИ"_qs}
        << u"Верховный Суд Российской Федерации"_qs;
    // The kind before the name and everything from the date on are cut off, then the genitive is
    // turned into the nominative; the district after the court word stays as it is.
    QTest::newRow("kind with the court in the genitive")
        << QStringList{u"Определение Федерального арбитражного суда Северо-Кедровского округа от 9 ноября 2010 г. N А55-1/2009"_qs}
        << u"Федеральный арбитражный суд Северо-Кедровского округа"_qs;
    // The name of the panel is dropped, and the court it belongs to remains.
    QTest::newRow("panel of a regional court")
        << QStringList{u"СУДЕБНАЯ КОЛЛЕГИЯ ПО ГРАЖДАНСКИМ ДЕЛАМ СОСНОВСКОГО ОБЛАСТНОГО СУДА"_qs}
        << u"Сосновский областной суд"_qs;
    QTest::newRow("magistrate on two lines")
        << QStringList{u"Мировой судья судебного участка № 17"_qs, u"Заречного судебного района"_qs}
        << u"Мировой судья судебного участка № 17 Заречного судебного района"_qs;
    // The judge's surname follows the region directly and could pass for another place name; the
    // initials after it mark where the court's name ends.
    QTest::newRow("magistrate up to the judge's name")
        << QStringList{u"Мировой судья судебного участка № 17 Заречного судебного района города Ивано-Кедровска Кедровской области Петрова И.И., изучив"_qs}
        << u"Мировой судья судебного участка № 17 Заречного судебного района города Ивано-Кедровска Кедровской области"_qs;
    QTest::newRow("Armenian court under the state's name")
        << QStringList{u"ՀԱՅԱՍՏԱՆԻ ՀԱՆՐԱՊԵՏՈՒԹՅՈՒՆ"_qs, u"ՎՃՌԱԲԵԿ ԴԱՏԱՐԱՆ"_qs}
        << u"Հայաստանի Հանրապետության վճռաբեկ դատարան"_qs;
    QTest::newRow("court word only as a whole word") << QStringList{u"судебное заседание"_qs} << QString();
    QTest::newRow("remark in parentheses removed")
        << QStringList{u"ДЕВЯТЫЙ АРБИТРАЖНЫЙ АПЕЛЛЯЦИОННЫЙ СУД (9 ААС)"_qs}
        << u"Девятый арбитражный апелляционный суд"_qs;
}

void tst_CaseParser::headingCourt()
{
    QFETCH(QStringList, lines);
    QFETCH(QString, expected);
    // The empty flat text leaves the running text out, so the result can come from the heading
    // lines alone.
    QCOMPARE(CaseParser::court(lines, QString()), expected);
}

void tst_CaseParser::courtInText_data()
{
    QTest::addColumn<QString>("flat");
    QTest::addColumn<QString>("expected");

    QTest::newRow("hyphenated town") << u"рассмотрев дело, Усть-Кедровский городской суд в составе"_qs
                                     << u"Усть-Кедровский городской суд"_qs;
    // The words up to the court word go into the nominative, the region after it stays in the
    // genitive, and its second part after the dash is kept.
    QTest::newRow("region after a dash")
        << u"решением Лесного районного суда Ханты-Мансийского автономного округа – Югры от 1 марта"_qs
        << u"Лесной районный суд Ханты-Мансийского автономного округа – Югры"_qs;
    QTest::newRow("republic after the town")
        << u"Установил: Советский районный суд г. Кедровска Республики Татарстан в составе"_qs
        << u"Советский районный суд г. Кедровска Республики Татарстан"_qs;
    QTest::newRow("republic's adjective after the town")
        << u"Установил: Ленинский районный суд г. Кедровска Чувашской Республики в составе"_qs
        << u"Ленинский районный суд г. Кедровска Чувашской Республики"_qs;

    // A surname in -ова looks like a town's genitive. The initials after it show that it is a
    // person, so the name of the court ends with the town.
    QTest::newRow("judge's surname after the town")
        << u"Судья Лесного районного суда г. Кедровска Брумова Е.В., рассмотрев"_qs
        << u"Лесной районный суд г. Кедровска"_qs;
    // A town may have two words, so the surname can't be found by counting words after г.; Нижнего
    // must stay and the surname go.
    QTest::newRow("judge's surname after a town of two words")
        << u"Судья Лесного районного суда г. Нижнего Кедровска Брумова Е.В., рассмотрев"_qs
        << u"Лесной районный суд г. Нижнего Кедровска"_qs;
    // No initials follow this surname, yet it must not be taken as part of the town's name.
    QTest::newRow("judge's surname after the town, nominative")
        << u"Лесной районный суд города Кедровска Звякин в составе"_qs
        << u"Лесной районный суд города Кедровска"_qs;
    QTest::newRow("magistrate's town before the judge's initials")
        << u"Мировой судья судебного участка № 4 г. Кедровска А.Б. Звякина, рассмотрев"_qs
        << u"Мировой судья судебного участка № 4 г. Кедровска"_qs;
    // The word is written small in the text, but the result starts with a capital.
    QTest::newRow("magistrate written small")
        << u"Председательствующий – мировой судья судебного участка № 5 Заречного судебного района г. Кедровска Брумова Т.В., секретарь"_qs
        << u"Мировой судья судебного участка № 5 Заречного судебного района г. Кедровска"_qs;
    // The second mention is in the nominative but shorter. Both name the same court, so the fuller
    // name from the first mention is used.
    QTest::newRow("the same court named in full earlier")
        << u"Судья Лесного районного суда г. Кедровска Республики Кедрия Брумова Е.В., рассмотрев. В Лесной районный суд г. Кедровска поступил протокол"_qs
        << u"Лесной районный суд г. Кедровска Республики Кедрия"_qs;
    QTest::newRow("nominative")
        << u"Установил: рассмотрев дело, Заречный районный суд г. Кедровска в составе судьи"_qs
        << u"Заречный районный суд г. Кедровска"_qs;
    QTest::newRow("genitive") << u"Определением Заречного районного суда г. Кедровска от 10.01.2024"_qs
                              << u"Заречный районный суд г. Кедровска"_qs;
    QTest::newRow("genitive of a region") << u"решение Кедровского областного суда Лесной области"_qs
                                          << u"Кедровский областной суд Лесной области"_qs;
    // A court that a complaint was sent to is not the court of the act.
    QTest::newRow("intellectual rights")
        << u"Поступила жалоба в Суд по интеллектуальным правам"_qs << QString();
    QTest::newRow("appeal court") << u"постановлением Девятого арбитражного апелляционного суда от"_qs
                                  << u"Девятый арбитражный апелляционный суд"_qs;
    // The Armenian article at the end, the ը of դատարանը, is not part of the name.
    QTest::newRow("Armenian") << u"որոշում է կայացրել ՀՀ Անտառային մարզի ընդհանուր իրավասության դատարանը"_qs
                              << u"ՀՀ Անտառային մարզի ընդհանուր իրավասության դատարան"_qs;
    // The genitive names the court whose decision is appealed against, so the nominative is taken
    // although it comes later.
    QTest::newRow("nominative beats an earlier genitive")
        << u"по жалобе на решение Заречного районного суда Верховный суд Республики Кедрия"_qs
        << u"Верховный Суд Республики Кедрия"_qs;
    QTest::newRow("hyphenated city whole") << u"Кировский районный суд города Ивано-Сосновска в составе"_qs
                                           << u"Кировский районный суд города Ивано-Сосновска"_qs;
    QTest::newRow("city and region")
        << u"Кировский районный суд города Ивано-Сосновска Сосновской области в составе"_qs
        << u"Кировский районный суд города Ивано-Сосновска Сосновской области"_qs;
    // Written in capitals in one line, the name has no visible end before the kind that follows.
    // Such courts are found through the heading lines instead.
    QTest::newRow("capitals in one line are not found")
        << u"АРБИТРАЖНЫЙ СУД ГОРОДА КЕДРОВСКА ОПРЕДЕЛЕНИЕ"_qs << QString();
    QTest::newRow("beyond the first 4000 units")
        << QString(QString(4000, u'я') + u" Заречный районный суд"_qs) << QString();
    // 3978 letters and the 22 characters of the added text make 4000: a name that ends exactly at
    // the limit is still read whole.
    QTest::newRow("ends right at 4000 units")
        << QString(QString(3978, u'я') + u" Заречный районный суд"_qs) << u"Заречный районный суд"_qs;
}

void tst_CaseParser::courtInText()
{
    QFETCH(QString, flat);
    QFETCH(QString, expected);
    // Without heading lines the name must come from the running text.
    QCOMPARE(CaseParser::court({}, flat), expected);
}

void tst_CaseParser::courtNominative_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("expected");

    QTest::newRow("appeal court") << u"Девятого арбитражного апелляционного суда"_qs
                                  << u"Девятый арбитражный апелляционный суд"_qs;
    QTest::newRow("-его") << u"Верхнего суда"_qs << u"Верхний суд"_qs;
    // The ending -ьего gives -ий without the soft sign, so the rule for plain -его would not do.
    QTest::newRow("ordinal in -ьего")
        << u"Третьего арбитражного апелляционного суда"_qs << u"Третий арбитражный апелляционный суд"_qs;
    // Лесного gives Лесной and районного gives районный: the same ending -ного has two
    // nominatives, depending on the stress, so the ending alone can't decide.
    QTest::newRow("stressed ending") << u"Лесного районного суда"_qs << u"Лесной районный суд"_qs;
    // The ending is -ской here, not -ский, and the result starts with a capital though the text
    // does not.
    QTest::newRow("irregular with its capital")
        << u"тверского районного суда города Кедровска"_qs << u"Тверской районный суд города Кедровска"_qs;
    QTest::newRow("capital word through the table") << u"СУДА"_qs << u"Суд"_qs;
    // Only the words up to the court word are changed. The second Лесного is a place in the
    // genitive and stays.
    QTest::newRow("place after the court word stays")
        << u"Городского суда города Лесного"_qs << u"Городской суд города Лесного"_qs;
    QTest::newRow("-того, the dictionary's ending") << u"Святого суда"_qs << u"Святой суд"_qs;
    QTest::newRow("-нного") << u"Военного суда"_qs << u"Военный суд"_qs;
    QTest::newRow("second") << u"Второго кассационного суда общей юрисдикции"_qs
                            << u"Второй кассационный суд общей юрисдикции"_qs;
    QTest::newRow("empty") << QString() << QString();
}

void tst_CaseParser::courtNominative()
{
    QFETCH(QString, name);
    QFETCH(QString, expected);
    QCOMPARE(CaseParser::courtNominative(name), expected);
}

void tst_CaseParser::actType_data()
{
    QTest::addColumn<QString>("flat");
    QTest::addColumn<QString>("expected");

    // The record is recognised before the operative verb further on, which alone would give
    // Определение.
    QTest::newRow("record of a sitting")
        << u"ПРОТОКОЛ судебного заседания г. Кедровск ОПРЕДЕЛИЛ:"_qs << u"Протокол судебного заседания"_qs;
    QTest::newRow("Armenian record of a sitting")
        << u"ԴԱՏԱԿԱՆ ՆԻՍՏԻ ԱՐՁԱՆԱԳՐՈՒԹՅՈՒՆ ք. Երևան"_qs << u"Դատական նիստի արձանագրություն"_qs;
    QTest::newRow("protocol ruling") << u"ПРОТОКОЛЬНОЕ ОПРЕДЕЛЕНИЕ г. Кедровск"_qs
                                     << u"Протокольное определение"_qs;
    // With no noun for the kind, the verb in capitals supplies it. УСТАНОВИЛ opens the findings
    // and is passed over.
    QTest::newRow("no kind word: the operative verb")
        << u"Судья, рассмотрев ходатайство, УСТАНОВИЛ: ... ОПРЕДЕЛИЛ:"_qs << u"Определение"_qs;
    QTest::newRow("no kind word: a verdict") << u"суд ПРИГОВОРИЛ: признать"_qs << u"Приговор"_qs;
    // The Armenian verb counts only when the mark ։ follows it; after ՝ it gives nothing.
    QTest::newRow("no kind word: Armenian") << u"դատարանը ՈՐՈՇԵՑ՝"_qs << QString();
    QTest::newRow("no kind word: Armenian with a colon") << u"դատարանը ՈՐՈՇԵՑ։"_qs << u"Որոշում"_qs;

    // The subject after the kind is added to it and ends before the town.
    QTest::newRow("kind and subject")
        << u"ОПРЕДЕЛЕНИЕ об отложении судебного разбирательства г. Кедровск Дело № 2-1/2024"_qs
        << u"Определение об отложении судебного разбирательства"_qs;
    QTest::newRow("notice") << u"СУДЕБНОЕ ИЗВЕЩЕНИЕ"_qs << u"Судебное извещение"_qs;
    QTest::newRow("qualified kind") << u"ЗАОЧНОЕ РЕШЕНИЕ г. Кедровск"_qs << u"Заочное решение"_qs;
    // Joining spaced-out letters can also swallow the gap between two words, so the known pair is
    // taken apart again.
    QTest::newRow("qualified kind spaced out and joined") << u"ЗАОЧНОЕРЕШЕНИЕ"_qs << u"Заочное решение"_qs;
    // A qualifier that follows the kind is moved in front of it, as in the usual heading.
    QTest::newRow("qualifier after the kind") << u"РЕШЕНИЕ (заочное) г. Кедровск"_qs << u"Заочное решение"_qs;
    QTest::newRow("qualifier after the formula")
        << u"РЕШЕНИЕ ИМЕНЕМ РОССИЙСКОЙ ФЕДЕРАЦИИ (заочное решение) г. Кедровск, 2 сентября"_qs
        << u"Заочное решение"_qs;
    // The first heading is only a bare kind above the act itself; the qualified one wins although
    // it comes later.
    QTest::newRow("the act's own qualified heading beats the publisher's")
        << u"ОПРЕДЕЛЕНИЕ от 5 марта 2024 года Судья Сосновая Н.В. АПЕЛЛЯЦИОННОЕ ОПРЕДЕЛЕНИЕ г. Кедровск, коллегия"_qs
        << u"Апелляционное определение"_qs;
    QTest::newRow("Armenian with its article") << u"ԿԵԴՐՈՆԻ ՄԱՐԶԻ ԴԱՏԱՐԱՆԻ ՈՐՈՇՈՒՄԸ"_qs << u"Որոշում"_qs;
    // Without a heading, the kind is taken from the genitive in the note on when the full text was
    // made.
    QTest::newRow("kind named by its dated parts")
        << u"Дело № А55-7/2024. Полный текст постановления изготовлен 4 марта 2024 г."_qs
        << u"Постановление"_qs;
    QTest::newRow("no phrase after the kind") << u"РЕШЕНИЕ ИМЕНЕМ РОССИЙСКОЙ ФЕДЕРАЦИИ"_qs << u"Решение"_qs;
    // The word goes on after ПОСТАНОВЛЕНИЕ, so this is a mention in a sentence and not a heading.
    QTest::newRow("letter after the kind") << u"ПОСТАНОВЛЕНИЕМ суда"_qs << QString();
    // The subject stops at the first word in capitals, even if that leaves the preposition с at
    // its end.
    QTest::newRow("capitals end the phrase")
        << u"РЕШЕНИЕ о взыскании долга с ООО «Кедр»"_qs << u"Решение о взыскании долга с"_qs;
    // A phrase that runs into a full stop is dropped entirely, and the bare kind remains.
    QTest::newRow("full stop ends no phrase")
        << u"ОПРЕДЕЛЕНИЕ о передаче дела по подсудности. Судья"_qs << u"Определение"_qs;
    QTest::newRow("phrase up to the end of the text")
        << u"ОПРЕДЕЛЕНИЕ о принятии заявления"_qs << u"Определение о принятии заявления"_qs;
    QTest::newRow("phrase up to a date")
        << u"ОПРЕДЕЛЕНИЕ о назначении дела к судебному разбирательству 15 января"_qs
        << u"Определение о назначении дела к судебному разбирательству"_qs;
    QTest::newRow("summons") << u"ПОВЕСТКА о вызове в суд"_qs << u"Повестка о вызове в суд"_qs;
    // Only the kind is taken from an Armenian heading; the subject after it is left out.
    QTest::newRow("Armenian") << u"ՈՐՈՇՈՒՄ հայցադիմումը վարույթ ընդունելու մասին"_qs << u"Որոշում"_qs;
    QTest::newRow("Armenian judgment") << u"ՎՃԻՌ ՀԱՆՈՒՆ ՀԱՅԱՍՏԱՆԻ"_qs << u"Վճիռ"_qs;
    // The kind may also be in ordinary case, but it needs a capital first letter; the next row,
    // all in small letters, gives nothing.
    QTest::newRow("ordinary case") << u"Арбитражный суд. Определение вынесено"_qs << u"Определение"_qs;
    QTest::newRow("lower case is no kind") << u"определение вынесено"_qs << QString();
    QTest::newRow("capitals beyond 3000 units") << QString(QString(3000, u'я') + u" РЕШЕНИЕ"_qs) << QString();
    // 2990 letters, a space and the seven letters of the word end at 2998, just inside the 3000
    // units searched for kinds in capitals. For ordinary case only 1500 units are searched.
    QTest::newRow("capitals just inside 3000 units")
        << QString(QString(2990, u'я') + u" РЕШЕНИЕ"_qs) << u"Решение"_qs;
    QTest::newRow("ordinary case beyond 1500 units")
        << QString(QString(1500, u'я') + u" Решение"_qs) << QString();
    QTest::newRow("capitals win over an earlier ordinary kind")
        << u"Решение ... ПОСТАНОВЛЕНИЕ"_qs << u"Постановление"_qs;
    // A subject that is too long is dropped and not cut, since part of it could mislead.
    QTest::newRow("subject of at most 90 characters")
        << QString(u"ОПРЕДЕЛЕНИЕ о "_qs + QString(150, u'я')) << u"Определение"_qs;
    // The subject is looked for in the 140 units after the kind. The spaces use up 125 of them,
    // and the 15 left hold о принятии заяв.
    QTest::newRow("subject cut 140 units after the kind")
        << QString(u"ОПРЕДЕЛЕНИЕ"_qs + QString(125, u' ') + u"о принятии заявления"_qs)
        << u"Определение о принятии заяв"_qs;
    QTest::newRow("empty") << QString() << QString();
}

void tst_CaseParser::actType()
{
    QFETCH(QString, flat);
    QFETCH(QString, expected);
    QCOMPARE(CaseParser::actType(flat), expected);
}

void tst_CaseParser::judge_data()
{
    QTest::addColumn<QString>("flat");
    QTest::addColumn<QString>("expected");

    // The result has the surname first and in the nominative, whatever the order and case in the
    // text: -ой after судьи becomes -а.
    QTest::newRow("initials glued to the name")
        << u"в составе судьи Л.П.Сорокиной при ведении протокола"_qs << u"Сорокина Л.П."_qs;
    // Two initials with one dot between them are split and each gets its own dot. The surname
    // after председательствующего is in the genitive, so the final -а is removed.
    QTest::newRow("initials without the dot between")
        << u"в составе: председательствующего Гусева ВВ., судей"_qs << u"Гусев В.В."_qs;
    // The court's name stands between the word and the surname and has to be skipped, including
    // its places, which have capitals too.
    QTest::newRow("court between the word and the name")
        << u"Судья Ленинского районного суда г. Кедровска Чувашской Республики Сергеева Л.В., рассмотрев"_qs
        << u"Сергеева Л.В."_qs;
    QTest::newRow("presiding's signature before the name")
        << u"Председательствующий (подпись) А.Б. Брумова"_qs << u"Брумова А.Б."_qs;
    QTest::newRow("judge's signature before the name")
        << u"Судья (подпись) В.Г. Звякин"_qs << u"Звякин В.Г."_qs;
    QTest::newRow("initials after the town")
        << u"Мировой судья судебного участка № 4 г. Кедровска А.Б. Звякина, рассмотрев"_qs
        << u"Звякина А.Б."_qs;
    QTest::newRow("initials after the republic")
        << u"Судья Лесного районного суда г. Кедровска Республики Кедрия А.Б. Звякина"_qs
        << u"Звякина А.Б."_qs;
    QTest::newRow("surname after the town")
        << u"Судья Лесного районного суда г. Кедровска Брумова Е.В., рассмотрев"_qs << u"Брумова Е.В."_qs;
    // The presiding judge is taken and not the first name of the panel. Armenian results keep the
    // initial in front, unlike the Russian ones.
    QTest::newRow("Armenian presiding and reporting judge in capitals")
        << u"կազմով՝ նախագահող և զեկուցող Ա. ՊԵՏՐՈՍՅԱՆ, դատավորներ Բ. ԿԱՐԱՊԵՏՅԱՆ"_qs << u"Ա. Պետրոսյան"_qs;

    QTest::newRow("initials first, spaced") << u"Судья: А. Б. Брумова"_qs << u"Брумова А.Б."_qs;
    QTest::newRow("initials first, joined") << u"Судья А.Б.Брумова"_qs << u"Брумова А.Б."_qs;
    QTest::newRow("surname first") << u"Судья Брумова А. Б."_qs << u"Брумова А.Б."_qs;
    QTest::newRow("double surname") << u"Судья - А.Б. Брумова-Звякина"_qs << u"Брумова-Звякина А.Б."_qs;
    // Of several signatures in the nominative the last counts, as the act is signed at its end.
    QTest::newRow("last signature wins")
        << u"Судья А.Б. Брумова ... Судья В.Г. Звякина"_qs << u"Звякина В.Г."_qs;
    QTest::newRow("presiding") << u"Председательствующий судья: А.Б. Брумов"_qs << u"Брумов А.Б."_qs;
    // After a nominative title, a surname in -ова is already in its basic form and must stay as it
    // is. After the genitive судьи the same ending belongs to a man, and a row below expects -ов.
    QTest::newRow("presiding, nominative surname with -ова")
        << u"Председательствующий судья Снегова Е.А."_qs << u"Снегова Е.А."_qs;
    QTest::newRow("the last signature wins")
        << u"Судья Звякин В.Г. подписал ... Судья А.Б. Брумова"_qs << u"Брумова А.Б."_qs;
    QTest::newRow("sole judge after the court's name")
        << u"Судья Арбитражного суда Кедровского округа И.И. Петров, изучив"_qs << u"Петров И.И."_qs;
    // A verb follows the word for judge, so the name after it is a party's and not the judge's.
    QTest::newRow("no name after a verb") << u"Судья рассмотрела ходатайство Петрова И.И."_qs << QString();
    // The name above the heading belongs to the judge of the court below. The composition named
    // after the heading is that of this court.
    QTest::newRow("lower-court judge above the heading")
        << u"Судья Сидоров П.П. АПЕЛЛЯЦИОННОЕ ОПРЕДЕЛЕНИЕ г. Кедровск. Суд в составе судьи Кругловой Е.Е."_qs
        << u"Круглова Е.Е."_qs;
    QTest::newRow("presiding beats a sole judge")
        << u"Судья Сидоров П.П. ОПРЕДЕЛЕНИЕ Коллегия под председательством судьи Кругловой Е.Е."_qs
        << u"Круглова Е.Е."_qs;
    // A judge named within parentheses after the decision under appeal is passed over.
    QTest::newRow("lower-court judge in parentheses")
        << u"на решение суда (судья Сидоров П.П.) ... Судья Круглова Е.Е."_qs << u"Круглова Е.Е."_qs;
    QTest::newRow("genitive, female") << u"в составе судьи Брумовой А.Б."_qs << u"Брумова А.Б."_qs;
    QTest::newRow("presiding, genitive")
        << u"под председательством: председательствующего судьи Звякиной А.Б."_qs << u"Звякина А.Б."_qs;
    QTest::newRow("initials first, genitive") << u"в составе судьи А.Б. Брумовой"_qs << u"Брумова А.Б."_qs;
    QTest::newRow("-ской") << u"в составе судьи Заречинской А.Б."_qs << u"Заречинская А.Б."_qs;
    // Compare the row for the female genitive: -овой gives -ова, while -ова after судьи gives -ов.
    QTest::newRow("male genitive") << u"в составе судьи Брумова А.Б."_qs << u"Брумов А.Б."_qs;
    QTest::newRow("male genitive, consonant")
        << u"председательствующего Кедрюка О.П."_qs << u"Кедрюк О.П."_qs;
    // For the composition in the genitive the first mention wins, the opposite of the rule for
    // signatures.
    QTest::newRow("genitive, first wins")
        << u"в составе судьи Брумовой А.Б. ... в составе судьи Звякиной В.Г."_qs << u"Брумова А.Б."_qs;
    QTest::newRow("in the composition with a colon")
        << u"в составе: председательствующего Звякиной В. Г., судей ..."_qs << u"Звякина В.Г."_qs;
    QTest::newRow("Armenian") << u"Դատավոր՝ Ա. Բրումյան"_qs << u"Ա. Բրումյան"_qs;
    QTest::newRow("Armenian genitive") << u"դատավոր Ա.Բրումյանի"_qs << u"Ա. Բրումյան"_qs;
    QTest::newRow("Armenian capitals") << u"ԴԱՏԱՎՈՐ Ա. ԲՐՈՒՄՅԱՆ"_qs << u"Ա. Բրումյան"_qs;
    // A given name written in full is shortened to its initial, so both spellings give the same
    // result.
    QTest::newRow("Armenian whole given name") << u"Դատավոր՝ Վահե Բրումյան"_qs << u"Վ. Բրումյան"_qs;
    QTest::newRow("Armenian whole given name, genitive")
        << u"նախագահությամբ՝ դատավոր Վահե Բրումյանի, քարտուղար"_qs << u"Վ. Բրումյան"_qs;
    QTest::newRow("Armenian hyphenated surname") << u"Դատավոր՝ Ա. Տեր-Զվյակյան"_qs << u"Ա. Տեր-Զվյակյան"_qs;
    QTest::newRow("Armenian hyphenated surname in capitals")
        << u"ԴԱՏԱՎՈՐ Ա. ՏԵՐ-ԶՎՅԱԿՅԱՆ"_qs << u"Ա. Տեր-Զվյակյան"_qs;
    // The first panel is that of the court below; the name comes from this court's own
    // composition, which follows.
    QTest::newRow("Armenian panel of the court below")
        << u"Վերաքննիչ դատարանի կազմ՝ Բ. Սարգսյան (նախագահող), Գ. Զվյակյան ... կազմով. նախագահող Ա. Պետրոսյան"_qs
        << u"Ա. Պետրոսյան"_qs;
    QTest::newRow("Armenian presiding of the court below")
        << u"Առաջին ատյանի դատարանի նախագահող՝ Բ. Սարգսյան ... նախագահող՝ Ա. Պետրոսյան"_qs
        << u"Ա. Պետրոսյան"_qs;
    QTest::newRow("Armenian, last wins")
        << u"դատավոր Ա. Բրումյան ... Դատավոր՝ Վ. Զվյակյան"_qs << u"Վ. Զվյակյան"_qs;
    QTest::newRow("Armenian presiding of this court")
        << u"Նախագահող դատավոր՝ Բ. Սարգսյան ... վերաքննիչ դատարանը հետևյալ կազմով՝ նախագահող Ա. Պետրոսյան"_qs
        << u"Ա. Պետրոսյան"_qs;
    QTest::newRow("Armenian presiding, genitive")
        << u"նախագահությամբ՝ Ա. Պետրոսյանի մասնակցությամբ"_qs << u"Ա. Պետրոսյան"_qs;
    // The role may also stand in parentheses after the name, so here the name is read backwards
    // from it.
    QTest::newRow("Armenian presiding after the name")
        << u"կազմով. Ա. Պետրոսյանի (նախագահող), Բ. Սարգսյանի"_qs << u"Ա. Պետրոսյան"_qs;
    QTest::newRow("none") << u"Суд рассмотрел дело"_qs << QString();
    QTest::newRow("empty") << QString() << QString();
}

void tst_CaseParser::judge()
{
    QFETCH(QString, flat);
    QFETCH(QString, expected);
    QCOMPARE(CaseParser::judge(flat), expected);
}

void tst_CaseParser::fixInitials_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("expected");

    // Two changes at once: the space between the initials goes, and the one before the surname
    // stays.
    QTest::newRow("space between initials") << u"А. Б. Брумова"_qs << u"А.Б. Брумова"_qs;
    QTest::newRow("surname right after") << u"А.Б.Брумова"_qs << u"А.Б. Брумова"_qs;
    // The order of surname and initials is left as it is; only judge() puts the surname first.
    QTest::newRow("surname first") << u"Брумова  А. Б."_qs << u"Брумова А.Б."_qs;
    QTest::newRow("Armenian") << u"Ա.Բրումյան"_qs << u"Ա. Բրումյան"_qs;
    // A name without initials must come back untouched.
    QTest::newRow("unchanged") << u"Брумов Андрей Борисович"_qs << u"Брумов Андрей Борисович"_qs;
}

void tst_CaseParser::fixInitials()
{
    QFETCH(QString, name);
    QFETCH(QString, expected);
    QCOMPARE(CaseParser::fixInitials(name), expected);
}

// Sends one small act through all the steps together. It needs several repairs at once: CRLF line
// ends, a spaced-out heading, a word broken at a line end, a Latin A in the number and initials
// glued to the surname.
void tst_CaseParser::parsePicksTheFieldsOfThisStep()
{
    const ParsedAct act = CaseParser::parse(u"АРБИТРАЖНЫЙ СУД ГОРОДА КЕДРОВСКА\r\n"
                                            u"О П Р Е Д Е Л Е Н И Е\r\n"
                                            u"об отложении судебного разбира-\r\nтельства\r\n"
                                            u"г. Кедровск\r\n"
                                            u"Дело № A40-12345/2024\r\n"
                                            u"Судья А.Б.Брумова\r\n"_qs);
    QCOMPARE(act.number, u"А40-12345/2024"_qs);
    QCOMPARE(act.court, u"Арбитражный суд города Кедровска"_qs);
    // The subject stands on the lines below the kind and is broken in the middle of
    // разбирательства. It comes out whole only if the break is repaired before the kind is looked
    // for.
    QCOMPARE(act.actType, u"Определение об отложении судебного разбирательства"_qs);
    QCOMPARE(act.judge, u"Брумова А.Б."_qs);
    QVERIFY(!act.isEmpty());
}

void tst_CaseParser::readsAtMostTheLimit_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("number");
    // Whether parse() must report that it left part of the text unread.
    QTest::addColumn<bool>("cut");
    QTest::addColumn<QString>("title");

    const QString line = u"Дело № А40-12/2024"_qs;
    const qsizetype limit = CaseParser::maxCharacters;
    // The spaces and the line fill the limit exactly, so the whole text is read and nothing counts
    // as cut.
    QTest::newRow("ends right at the limit")
        << QString(QString(limit - line.size(), u' ') + line) << u"А40-12/2024"_qs << false << QString();
    QTest::newRow("past the limit is not read")
        << QString(QString(limit, u' ') + line) << QString() << true << QString();
    // The limit falls between the halves of the pair that ends the claim's subject: the subject runs to the
    // end of what is read, so half a pair would end it; the whole pair goes.
    const QString claim = u" по иску ООО «Кедр» к Брумову А.Б. о взыскании долга"_qs;
    // The line, the spaces and the claim take up one unit less than the limit. The emoji needs two
    // units, so its first half is the last unit inside the limit and its second half is outside.
    QTest::newRow("no half surrogate pair")
        << QString(line + QString(limit - line.size() - claim.size() - 1, u' ') + claim +
                   u"\U0001F600 и пени"_qs)
        << u"А40-12/2024"_qs << true << u"о взыскании долга"_qs;
}

void tst_CaseParser::readsAtMostTheLimit()
{
    QFETCH(QString, text);
    QFETCH(QString, number);
    QFETCH(bool, cut);
    QFETCH(QString, title);
    const ParsedAct act = CaseParser::parse(text);
    QCOMPARE(act.number, number);
    QCOMPARE(act.cut, cut);
    QCOMPARE(act.title, title);
    // A field cut within a pair would end with a high surrogate. back() must not be called on an
    // empty string, so that is asked first.
    for (const QString &field : {act.number, act.court, act.judge, act.title, act.plaintiff, act.defendant,
                                 act.others, act.actType, act.room})
        QVERIFY(field.isEmpty() || !field.back().isHighSurrogate());
}

// Numbered pieces, each ending with `end`, to at least `length` units: no piece is like another.
static QString numbered(const QString &piece, QChar end, qsizetype length)
{
    QString s;
    // The length is tested before a piece is added, so the last piece is whole and the result may
    // run past the length by less than one piece.
    for (int i = 0; s.size() < length; ++i)
        s += piece + QString::number(i) + end;
    return s;
}

void tst_CaseParser::headAndTail_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QChar>("cutAt"); // what the parts are cut at: a line break or a space; none for whole

    const qsizetype both = CaseParser::headCharacters + CaseParser::tailCharacters;
    // The pieces stop within 60 units of the largest size that is read whole, and left() makes
    // sure the text does not go beyond it.
    QTest::newRow("ordinary length read whole")
        << numbered(u"Суд установил обстоятельства "_qs, u'\n', both - 60).left(both) << QChar();
    // Three times what is read, so a large part in the middle has to be left out.
    QTest::newRow("lines") << numbered(u"Суд установил обстоятельства "_qs, u'\n', 3 * both) << QChar(u'\n');
    QTest::newRow("no line breaks: at spaces") << numbered(u"слово"_qs, u' ', 3 * both) << QChar(u' ');
    // Some 2000 units more than are read, with no break or space to cut at. The final letter makes
    // the length odd, so a tail with an even number of units would start in the middle of a pair.
    // The x is only a mark for the test and does not occur in the text.
    QTest::newRow("neither: never half a surrogate pair")
        << QString(repeated(u"\U0001F600"_qs, int(both / 2) + 1001) + u'я') << QChar(u'x');
}

void tst_CaseParser::headAndTail()
{
    QFETCH(QString, text);
    QFETCH(QChar, cutAt);
    const QString read = CaseParser::headAndTail(text);
    // No cut expected: the text must come back unchanged, and the checks below would not apply.
    if (cutAt.isNull()) {
        QCOMPARE(read, text);
        return;
    }
    const qsizetype both = CaseParser::headCharacters + CaseParser::tailCharacters;
    // One unit more than the two parts is allowed, which leaves room for a separator between them.
    QVERIFY(read.size() <= both + 1);
    // Moving the cuts to whole pieces may cost some text, but less than 4000 units.
    QVERIFY(read.size() > both - 4000);
    // Every piece read is a whole piece of the text: the head starts the text, the tail ends it.
    if (cutAt != u'x') {
        const QStringList pieces = text.split(cutAt, Qt::SkipEmptyParts);
        const QSet<QString> known(pieces.cbegin(), pieces.cend());
        // Splits at breaks, spaces and the cut mark alike, so these pieces are single words even
        // when the text is cut at lines. That is why the next checks compare only the first and
        // last word of a piece.
        const QStringList readPieces =
            read.split(QRegularExpression(u"[\\n "_qs + cutAt + u"]"_qs), Qt::SkipEmptyParts);
        QCOMPARE(readPieces.first(), pieces.first().split(u' ').first());
        QCOMPARE(readPieces.last(), pieces.last().split(u' ').last());
        if (cutAt == u'\n') {
            // The words are not enough here: each complete line must be a line of the text, so one
            // shortened at its start or joined with another fails.
            for (const QString &l : read.split(u'\n', Qt::SkipEmptyParts))
                QVERIFY2(known.contains(l), qPrintable(l));
        } else {
            for (const QString &w : readPieces)
                QVERIFY2(known.contains(w), qPrintable(w));
        }
    }
    // Holds for the row with pairs too, which the checks on pieces leave out.
    QVERIFY(text.startsWith(read.left(1000)));
    QVERIFY(text.endsWith(read.right(1000)));
    // Looks at both neighbours: a high half needs a low one after it, and a low half a high one
    // before it. This catches a bad cut at the end of the head as well as at the start of the
    // tail.
    for (qsizetype i = 0; i < read.size(); ++i) {
        if (read.at(i).isHighSurrogate())
            QVERIFY(i + 1 < read.size() && read.at(i + 1).isLowSurrogate());
        if (read.at(i).isLowSurrogate())
            QVERIFY(i > 0 && read.at(i - 1).isHighSurrogate());
    }
}

PELLANOR_TEST_MAIN(tst_CaseParser)
#include "tst_CaseParser.moc"
