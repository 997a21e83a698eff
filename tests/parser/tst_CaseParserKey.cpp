/*
 * Checks CaseParser's case-number normalisation, word stems, similarity score and choice between
 * an old and a new field value against tables of literal inputs and results. Qt Test runs each
 * _data slot first, then calls the slot of the same name once per row, which fetches the row's
 * columns and compares. The rows share no state, so they can be added or run singly in any order.
 */
#include "CaseParser.h"
#include "TestMain.h"

#include <QTest>

// The case-number key and the field comparison the act review relies on.
class tst_CaseParserKey : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void normNumber_data();
    void normNumber();
    void tokens_data();
    void tokens();
    void similarity_data();
    void similarity();
    void moreComplete_data();
    void moreComplete();
};

void tst_CaseParserKey::normNumber_data()
{
    // QFETCH finds columns by these names and types at run time, so a rename here must be matched
    // in normNumber().
    QTest::addColumn<QString>("number");
    QTest::addColumn<QString>("expected");

    QTest::newRow("lower-case letter") << u"а40-12345/2024"_qs << u"А40-12345/2024"_qs;
    // The expected key starts with the Cyrillic letter, which looks the same as the Latin one
    // typed here but compares unequal to it.
    QTest::newRow("Latin A, spaces, remark") << u"A40 – 12345 / 2024 (доп.)"_qs << u"А40-12345/2024"_qs;
    // The key ends with the year's digits: everything after "/21" goes, so numbers differing only
    // in that suffix share one key.
    QTest::newRow("judge's suffix cut") << u"А40-151844/21-123-456 Б"_qs << u"А40-151844/21"_qs;
    QTest::newRow("em dash") << u"А40—1/24"_qs << u"А40-1/24"_qs;
    QTest::newRow("general") << u"2 – 1234 / 2024"_qs << u"2-1234/2024"_qs;
    QTest::newRow("general with a letter") << u"2а-567/2024"_qs << u"2А-567/2024"_qs;
    QTest::newRow("Armenian unchanged") << u"ԵԴ/12345/02/24"_qs << u"ԵԴ/12345/02/24"_qs;
    // Plain spaces are removed, but a tab is kept.
    QTest::newRow("other white space stays") << u"2-1\t/24"_qs << u"2-1\t/24"_qs;
    QTest::newRow("Latin A only at the start") << u"XA40-1/24"_qs << u"XA40-1/24"_qs;
    QTest::newRow("empty") << QString() << QString();
}

void tst_CaseParserKey::normNumber()
{
    QFETCH(QString, number);
    QFETCH(QString, expected);
    QCOMPARE(CaseParser::normNumber(number), expected);
}

void tst_CaseParserKey::tokens_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("expected");

    // Words are lower-cased and cut to five characters, so case endings don't matter; "по" is
    // dropped.
    QTest::newRow("stems") << u"Взыскание задолженности по договору 12345"_qs
                           << QStringList{u"взыск"_qs, u"задол"_qs, u"догов"_qs, u"12345"_qs};
    // "взыскании" yields nothing here although "Взыскание" gives "взыск" above: a stop word is
    // matched in its full form, before the cut.
    QTest::newRow("stop words and short pieces")
        << u"ООО «Кедр» о взыскании 5 руб."_qs << QStringList{u"кедр"_qs};
    QTest::newRow("duplicates collapse") << u"Договор, договора; ДОГОВОРУ"_qs << QStringList{u"догов"_qs};
    QTest::newRow("Armenian") << u"«Կեդր» ՍՊԸ ընդդեմ Բրումյանի"_qs << QStringList{u"կեդր"_qs, u"բրում"_qs};
    QTest::newRow("nothing") << u"по и в"_qs << QStringList{};
    QTest::newRow("empty") << QString() << QStringList{};
}

void tst_CaseParserKey::tokens()
{
    QFETCH(QString, text);
    QFETCH(QStringList, expected);
    // Compared as sets, so the order of the expected stems in a row is free.
    QCOMPARE(CaseParser::tokens(text), QSet<QString>(expected.cbegin(), expected.cend()));
}

void tst_CaseParserKey::similarity_data()
{
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::addColumn<double>("expected");

    QTest::newRow("long and short form")
        << u"Общество с ограниченной ответственностью «Кедр»"_qs << u"ООО «Кедр»"_qs << 1.0;
    QTest::newRow("different people") << u"Брумов А.Б."_qs << u"Звякин В.Г."_qs << 0.0;
    // Neither side leaves a stem, and the score is then zero, not a full match.
    QTest::newRow("no tokens") << u"по и в"_qs << u"ООО"_qs << 0.0;
    // One stem, "кедр", is common to two sets of two: 1 / 2 = 0.5.
    QTest::newRow("half shared") << u"Кедр Лесной"_qs << u"Кедр Полевой"_qs << 0.5;
}

void tst_CaseParserKey::similarity()
{
    QFETCH(QString, a);
    QFETCH(QString, b);
    QFETCH(double, expected);
    QCOMPARE(CaseParser::similarity(a, b), expected);
    // The score must not depend on the order of its arguments.
    QCOMPARE(CaseParser::similarity(b, a), expected);
}

void tst_CaseParserKey::moreComplete_data()
{
    QTest::addColumn<QString>("oldValue");
    QTest::addColumn<QString>("newValue");
    QTest::addColumn<bool>("expected");

    QTest::newRow("nothing stored") << QString() << u"ООО «Кедр»"_qs << true;
    QTest::newRow("nothing recognised") << u"ООО «Кедр»"_qs << QString() << false;
    QTest::newRow("only spaces recognised") << u"ООО «Кедр»"_qs << u"  \n "_qs << false;
    QTest::newRow("both empty") << QString() << QString() << false;
    QTest::newRow("equal") << u"ООО «Кедр»"_qs << u"ООО «Кедр»"_qs << false;
    QTest::newRow("equal after trimming") << u" ООО «Кедр»\n"_qs << u"ООО «Кедр»"_qs << false;
    // "и" followed by U+0306 is canonically "й", so both spell one name although the strings
    // differ in length.
    QTest::newRow("equal in another composition") << u"Заречныи\u0306"_qs << u"Заречный"_qs << false;
    QTest::newRow("contained and longer") << u"ООО «Кедр»"_qs << u"ООО «Кедр», г. Кедровск"_qs << true;
    QTest::newRow("contains, other case, longer")
        << u"ооо «кедр»"_qs << u"ООО «Кедр», г. Кедровск"_qs << true;
    QTest::newRow("contained, same length") << u"ООО «КЕДР»"_qs << u"ООО «Кедр»"_qs << false;
    QTest::newRow("short form recognised")
        << u"Общество с ограниченной ответственностью «Кедр»"_qs << u"ООО «Кедр»"_qs << false;
    QTest::newRow("long form recognised")
        << u"ООО «Кедр»"_qs << u"Общество с ограниченной ответственностью «Кедр»"_qs << true;
    // 20 and 23 characters, similar: 20 × 1.15 = 23 is not above 23.
    QTest::newRow("similar, 15% longer")
        << u"Кедр Лесной Полевой1"_qs << u"Полевой Лесной Кедр 123"_qs << true;
    // 22 characters stay below the 23 needed; the reversed word order keeps containment from
    // deciding.
    QTest::newRow("similar, less than 15% longer")
        << u"Кедр Лесной Полевой1"_qs << u"Полевой Лесной Кедр 12"_qs << false;
    QTest::newRow("other person") << u"Брумов А.Б."_qs << u"Звякин В.Г."_qs << false;
    // Length alone doesn't win: the names share no stem.
    QTest::newRow("other person, longer") << u"Брумов А.Б."_qs << u"Звякин Василий Григорьевич"_qs << false;
    // Neither contains the other, but two of the three old stems recur and 33 characters exceed 19
    // × 1.15 = 21.85.
    QTest::newRow("related, longer") << u"Кедр Лесной Полевой"_qs << u"Кедр Лесной Речной Горный Степной"_qs
                                     << true;
    QTest::newRow("shorter and unrelated") << u"Звякин Василий Григорьевич"_qs << u"Брумов А.Б."_qs << false;
}

void tst_CaseParserKey::moreComplete()
{
    QFETCH(QString, oldValue);
    QFETCH(QString, newValue);
    QFETCH(bool, expected);
    // Unlike similarity, the order of arguments matters: the short and long forms of one name give
    // opposite answers when swapped.
    QCOMPARE(CaseParser::moreComplete(oldValue, newValue), expected);
}

PELLANOR_TEST_MAIN(tst_CaseParserKey)
#include "tst_CaseParserKey.moc"
