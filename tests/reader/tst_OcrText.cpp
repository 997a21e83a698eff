// The misreadings of recognised text that are mended, and the look-alikes that must stay as they are.
#include "OcrText.h"
#include "TestMain.h"

#include <QTest>

using namespace Qt::Literals::StringLiterals;

// Rows above "What must stay" pair damaged text with its mended form. Rows below it have equal
// columns and fail when a rule reaches too far, so a changed rule has to satisfy both groups.
class tst_OcrText : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void mend_data()
    {
        QTest::addColumn<QString>("recognised");
        QTest::addColumn<QString>("mended");

        // Legal forms before a quoted name.
        QTest::newRow("zeros") << u"к 000 «Листопад» о взыскании"_s << u"к ООО «Листопад» о взыскании"_s;
        QTest::newRow("zero first") << u"0АО «Полесье»"_s << u"ОАО «Полесье»"_s;
        // Straight quotes introduce a name just as angle quotes do.
        QTest::newRow("zero last") << u"ЗА0 \"Вереск\""_s << u"ЗАО \"Вереск\""_s;
        // Two kinds of misreading in one form: a digit for the first letter and Latin twins for
        // the other two.
        QTest::newRow("three for Ze, Latin A and O") << u"3AO «Вереск»"_s << u"ЗАО «Вереск»"_s;
        QTest::newRow("Latin O") << u"истец OOO «Сосняк»"_s << u"истец ООО «Сосняк»"_s;
        QTest::newRow("two letters") << u"к A0 «Бором»"_s << u"к АО «Бором»"_s;
        // A line break is as good a boundary before the form as a space.
        QTest::newRow("at a line start") << u"ответчик:\n0ОО «Клён»"_s << u"ответчик:\nООО «Клён»"_s;
        // Latin look-alikes inside Russian words, zeros between Russian letters.
        QTest::newRow("Latin in a word") << u"Дeло paссмотрено"_s << u"Дело рассмотрено"_s;
        QTest::newRow("zero in a word") << u"П0СТАНОВИЛ: отл0жить"_s << u"ПОСТАНОВИЛ: отложить"_s;
        // The Russian surname beside the initials marks them as Russian, whether it stands before
        // or after.
        QTest::newRow("initials after") << u"судьи Лопатиной E.B., при"_s << u"судьи Лопатиной Е.В., при"_s;
        QTest::newRow("initials before") << u"судья B.M. Рощина"_s << u"судья В.М. Рощина"_s;
        QTest::newRow("half Latin initials") << u"Дьяченко B.А."_s << u"Дьяченко В.А."_s;
        // Case numbers.
        QTest::newRow("arbitration Latin A") << u"Дело № A40-12345/2024"_s << u"Дело № А40-12345/2024"_s;
        QTest::newRow("material Latin M") << u"№ M-742/2026"_s << u"№ М-742/2026"_s;
        // The letter l becomes 1 because it stands among the digits of a case number.
        QTest::newRow("l for one") << u"Дело № 2-l23/2026"_s << u"Дело № 2-123/2026"_s;
        QTest::newRow("O in the year") << u"дело 2а-51/2O25"_s << u"дело 2а-51/2025"_s;
        QTest::newRow("Latin a after digits") << u"№ 2a-51/2025"_s << u"№ 2а-51/2025"_s;
        // Here the letter is the whole first part of the number; the sign before it and the digits
        // after it give the context.
        QTest::newRow("I as the first digit") << u"№ I-17/2025"_s << u"№ 1-17/2025"_s;
        // Armenian comma, dash, doubled stop.
        QTest::newRow("Armenian comma") << u"դատավոր` Ա. Մելքոնյան"_s << u"դատավոր՝ Ա. Մելքոնյան"_s;
        // A hyphen with spaces on both sides between words becomes an en dash.
        QTest::newRow("dash") << u"Энской области - Кузбасса"_s << u"Энской области – Кузбасса"_s;
        QTest::newRow("doubled stop") << u"Сафоновой Е.И.., изучив"_s << u"Сафоновой Е.И., изучив"_s;

        // What must stay.
        QTest::newRow("amount in thousands")
            << u"взыскать 150 000 «штрафа»"_s << u"взыскать 150 000 «штрафа»"_s;
        // Zeros are read as letters when a quoted name follows and no other digits come before
        // them. Here no name follows; in the row above, 150 comes before them.
        QTest::newRow("amount without quotes")
            << u"в сумме 000 руб. 00 коп."_s << u"в сумме 000 руб. 00 коп."_s;
        QTest::newRow("three digits not a form") << u"123 «Кедр»"_s << u"123 «Кедр»"_s;
        // A word wholly in Latin letters stays, even where some of its letters have Russian twins.
        QTest::newRow("Latin company name") << u"ООО «Takt Trade»"_s << u"ООО «Takt Trade»"_s;
        // The end of the address looks like a case number, A40, but must not get a Russian letter.
        QTest::newRow("web address") << u"на сайте https://kedr.example.org/acts?id=A40"_s
                                     << u"на сайте https://kedr.example.org/acts?id=A40"_s;
        // L, i and n have no Russian look-alike, so the word is left whole; its e is not swapped
        // alone.
        QTest::newRow("Latin word without a twin") << u"ООО «СтройLine»"_s << u"ООО «СтройLine»"_s;
        QTest::newRow("identifier") << u"УИД 42RS0031-01-2026-001877-15"_s
                                    << u"УИД 42RS0031-01-2026-001877-15"_s;
        QTest::newRow("number as it is") << u"Дело № 2-1406/2026"_s << u"Дело № 2-1406/2026"_s;
        // It has the hyphen and slash of a case number but not one digit, so nothing shows that
        // the letters were meant as digits.
        QTest::newRow("letters only") << u"дело lo-OI/Ol"_s << u"дело lo-OI/Ol"_s;
        QTest::newRow("zero between digits") << u"10:00, зал 200"_s << u"10:00, зал 200"_s;
        // Neither a hyphen without spaces nor a spaced one between numbers turns into a dash.
        QTest::newRow("hyphen in a word") << u"Ветлуга-Агро, 10 - 12"_s << u"Ветлуга-Агро, 10 - 12"_s;
        // Three stops are an ellipsis; exactly two are taken for a doubled one.
        QTest::newRow("ellipsis") << u"и т.д... далее"_s << u"и т.д... далее"_s;
        QTest::newRow("Latin initials in Latin text") << u"J.K. Smith"_s << u"J.K. Smith"_s;
        // A lone Latin letter without a full stop is not an initial, even among Russian words.
        QTest::newRow("driving category") << u"категории B и C"_s << u"категории B и C"_s;
    }

    void mend()
    {
        QFETCH(QString, recognised);
        QFETCH(QString, mended);
        // The whole string is compared, so an unwanted change elsewhere in the row also fails.
        QCOMPARE(OcrText::mend(recognised), mended);
    }
};

PELLANOR_TEST_MAIN(tst_OcrText)
#include "tst_OcrText.moc"
