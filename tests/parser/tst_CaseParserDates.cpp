/*
 * Checks CaseParser's date handling with tables of Russian and Armenian phrases: each `_data` slot
 * fills the rows that the slot of the same base name then runs over. The tests follow the parser's
 * own layers, from month words through dates and their exclusion to the choice of act date,
 * hearing and room, and then whole acts through parse(). Dates are turned into short strings in
 * Clock's time zone, so that a row can state position, day and time in one expected value.
 * hearing() is given text that has passed through flatOf(), whereas parse() takes the raw act. The
 * last test changes the zone shared through Clock and must put it back before it compares
 * anything.
 */
#include "CaseParser.h"
#include "Clock.h"
#include "TestMain.h"

#include <QTest>
#include <QTimeZone>

// Dates, times of day, the act date, the next hearing, its room and the postponement test. Dates are computed
// in the device's time zone: CTest runs this under Europe/Moscow, Asia/Yerevan and Europe/Berlin, and
// expectations are wall times in that zone unless a row names instants per zone.
class tst_CaseParserDates : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void monthNum_data();
    void monthNum();
    void findDates_data();
    void findDates();
    void excluded_data();
    void excluded();
    void hearing_data();
    void hearing();
    void hearingOfWholeAct_data();
    void hearingOfWholeAct();
    void timedRepeatNearby_data();
    void timedRepeatNearby();
    void room_data();
    void room();
    void isPostponement_data();
    void isPostponement();
    void wallTimesAcrossDaylightSaving_data();
    void wallTimesAcrossDaylightSaving();
    void zoneIsTakenOnce();
};

namespace {

// Prepares raw text for calls that expect flat input: normalize() first, then flatten() on its
// result. Rows with line breaks or letter-spaced words go through here, while the tables with a
// "flat" column are written ready for use.
QString flatOf(const QString &text)
{
    return CaseParser::flatten(CaseParser::normalize(text));
}

// Converts to the Clock zone before formatting, because the same instant can fall on another day
// elsewhere: midnight of 31 March in Moscow is 21:00 UTC on 30 March and would print as the wrong
// date. The result has minutes at most, so seconds are not compared.
QString wall(const QDateTime &instant, bool withTime)
{
    const QDateTime local = instant.toTimeZone(Clock::timeZone());
    return local.toString(withTime ? u"yyyy-MM-dd'T'HH:mm"_qs : u"yyyy-MM-dd"_qs);
}

// "pos-end date[Ttime]" for each date, joined by " | ".
QString describe(const QList<CaseParser::FoundDate> &dates)
{
    // An empty list gives an empty string, which is how rows say that no date is expected. Joining
    // all dates into one string checks their number, order, ranges and times in a single
    // comparison.
    QStringList parts;
    for (const CaseParser::FoundDate &d : dates) {
        // A date without a time is midnight: anything else shows up as a time.
        const bool showTime = d.hasTime || d.date.toTimeZone(Clock::timeZone()).time() != QTime(0, 0);
        parts.append(u"%1-%2 %3"_qs.arg(d.pos).arg(d.end).arg(wall(d.date, showTime)));
    }
    return parts.join(u" | "_qs);
}

// Builds filler for the distance tests. Whole six-unit words are added until the text is long
// enough, then left() cuts it to exactly `length`, perhaps in mid-word. The filler has no digits
// or keywords, so it adds distance without adding dates. Text already longer than `length` is cut
// too, so callers must ask for at least the size of their own text.
QString padTo(const QString &text, qsizetype length)
{
    QString s = text;
    while (s.size() < length)
        s += u" текст"_qs;
    return s.left(length);
}

} // namespace

void tst_CaseParserDates::monthNum_data()
{
    QTest::addColumn<QString>("word");
    QTest::addColumn<int>("month");

    QTest::newRow("genitive") << u"января"_qs << 1;
    QTest::newRow("nominative, capitals") << u"ФЕВРАЛЬ"_qs << 2;
    // March and May share their first two letters, so the third has to decide: "мар" gives 3,
    // while both "мая" and "май" give 5.
    QTest::newRow("марта") << u"марта"_qs << 3;
    QTest::newRow("март") << u"март"_qs << 3;
    QTest::newRow("мая") << u"мая"_qs << 5;
    QTest::newRow("май") << u"май"_qs << 5;
    QTest::newRow("Сентября") << u"Сентября"_qs << 9;
    QTest::newRow("декабря") << u"декабря"_qs << 12;
    // An invented word that starts like March and ends like October still gives 3, which pins that
    // the ending is ignored and case forms need no list of their own.
    QTest::newRow("only three letters count") << u"мартобря"_qs << 3;
    // Three letters are not enough in Armenian: January, June and July all begin with "հու", and
    // January and June differ only from the fifth letter on. These three rows keep them apart as
    // 1, 6 and 7.
    QTest::newRow("Armenian January") << u"հունվարի"_qs << 1;
    QTest::newRow("Armenian June") << u"հունիսի"_qs << 6;
    QTest::newRow("Armenian July, capitals") << u"ՀՈՒԼԻՍԻ"_qs << 7;
    QTest::newRow("Armenian December") << u"դեկտեմբերի"_qs << 12;
    // Zero is the answer for a word that names no month, and for an empty one, so callers can tell
    // it from the real months 1 to 12.
    QTest::newRow("not a month") << u"года"_qs << 0;
    QTest::newRow("empty") << QString() << 0;
}

void tst_CaseParserDates::monthNum()
{
    QFETCH(QString, word);
    QFETCH(int, month);
    QCOMPARE(CaseParser::monthNum(word), month);
}

void tst_CaseParserDates::findDates_data()
{
    QTest::addColumn<QString>("flat");
    QTest::addColumn<QString>("dates");

    // The range ends after the year: 2 + 1 + 5 + 1 + 4 = 13, with "года" left outside. `end` is
    // therefore the position just past the date.
    QTest::newRow("genitive month") << u"12 марта 2024 года"_qs << u"0-13 2024-03-12"_qs;
    // In dates with a month word the range can begin one unit before the day: here at 2, the
    // space, not at 3, the digit. Code that looks at the text before `pos` must not expect that
    // space there. Numeric dates begin at their first digit, as the 11-21 range further down
    // shows.
    QTest::newRow("the space before the day belongs to the date")
        << u"от 5 июня 2023 г."_qs << u"2-14 2023-06-05"_qs;
    QTest::newRow("day in guillemets") << u"«01» марта 2024"_qs << u"0-15 2024-03-01"_qs;
    QTest::newRow("day in quotes") << u"\"01\" марта 2024"_qs << u"0-15 2024-03-01"_qs;
    QTest::newRow("month in capitals") << u"15 ЯНВАРЯ 2024"_qs << u"0-14 2024-01-15"_qs;
    // The time is attached to the date but does not widen its range, which still ends at 15, right
    // after the year.
    QTest::newRow("hours and minutes in words")
        << u"20 февраля 2024 года в 10 час. 30 мин."_qs << u"0-15 2024-02-20T10:30"_qs;
    QTest::newRow("ч. and м.") << u"20 февраля 2024 г. в 10 ч. 30 м. в зале"_qs
                               << u"0-15 2024-02-20T10:30"_qs;
    QTest::newRow("hours only") << u"20.02.2024 в 9 часов"_qs << u"0-10 2024-02-20T09:00"_qs;
    QTest::newRow("time after в") << u"15.01.2024 в 10:30"_qs << u"0-10 2024-01-15T10:30"_qs;
    QTest::newRow("time with a dot") << u"15.01.2024 10.30"_qs << u"0-10 2024-01-15T10:30"_qs;
    QTest::newRow("time right after, colon") << u"15.01.2024, 14:05, зал 3"_qs << u"0-10 2024-01-15T14:05"_qs;
    QTest::newRow("начало") << u"20.02.2024 начало 10-30"_qs << u"0-10 2024-02-20T10:30"_qs;
    // "10.02" could be read as 10:02, just as "10.30" is a time in a row above. The year that
    // follows makes it a date of its own, and the first date stays untimed.
    QTest::newRow("a second date is not a time")
        << u"15.01.2024 10.02.2024"_qs << u"0-10 2024-01-15 | 11-21 2024-02-10"_qs;
    // The time may also stand in front. The date's range starts at 17, after "мин.", so the time
    // lies outside it on this side as well.
    QTest::newRow("time before the date")
        << u"в 10 час. 30 мин. 15 января 2024 г."_qs << u"17-32 2024-01-15T10:30"_qs;
    // A time outside the clock's range is dropped, but the date it follows is kept as an untimed
    // one. The same holds for minute 75 in the next row.
    QTest::newRow("impossible hour") << u"15.01.2024 в 25:00"_qs << u"0-10 2024-01-15"_qs;
    QTest::newRow("impossible minute") << u"15.01.2024 в 10:75"_qs << u"0-10 2024-01-15"_qs;
    // Here "10:30" starts 40 units after the end of the date, too far for it to be taken as that
    // date's time, even though nothing else stands between them but words.
    QTest::newRow("time too far after")
        << u"15.01.2024 и еще очень много слов подряд здесь, в 10:30"_qs << u"0-10 2024-01-15"_qs;
    // The Armenian order is year, month, day. The case ending "-ին" after the day is not part of
    // the range, which ends at 24 with the digits "15", and the time is still found beyond it.
    QTest::newRow("Armenian, year first, with time")
        << u"2024 թվականի հունվարի 15-ին, ժամը 11:00"_qs << u"0-24 2024-01-15T11:00"_qs;
    QTest::newRow("Armenian, day first") << u"15 մարտի 2024"_qs << u"0-13 2024-03-15"_qs;
    QTest::newRow("Armenian, abbreviated year, Armenian full stop in the time")
        << u"2024 թ. մարտի 5, ժամը 14։30"_qs << u"0-15 2024-03-05T14:30"_qs;
    QTest::newRow("Armenian hour only") << u"2024թ. ապրիլի 2-ին ժամը 9"_qs << u"0-15 2024-04-02T09:00"_qs;
    // Two-digit years are counted from 2000, so 24 is 2024 and, in the next row, 99 is 2099 and
    // not 1999.
    QTest::newRow("two-digit year") << u"15.01.24"_qs << u"0-8 2024-01-15"_qs;
    QTest::newRow("two-digit year 99") << u"01.02.99"_qs << u"0-8 2099-02-01"_qs;
    // The accepted years run from 1990 to 2100 inclusive. This row and the next three stand on
    // both sides of each end; a year outside the range yields no date at all.
    QTest::newRow("year 1990") << u"01.02.1990"_qs << u"0-10 1990-02-01"_qs;
    QTest::newRow("year 1989") << u"01.02.1989"_qs << QString();
    QTest::newRow("year 2100") << u"01.02.2100"_qs << u"0-10 2100-02-01"_qs;
    QTest::newRow("year 2101") << u"01.02.2101"_qs << QString();
    // A day above 31 or a month above 12 rejects the whole match, unlike a day that is merely too
    // large for its month, which the row after next carries over.
    QTest::newRow("day 32") << u"32.01.2024"_qs << QString();
    QTest::newRow("month 13") << u"15.13.2024"_qs << QString();
    // February 2024 has 29 days, so day 31 runs two days past its end and lands on 2 March. The
    // range still covers the text as written.
    QTest::newRow("31 February carries into March") << u"31.02.2024"_qs << u"0-10 2024-03-02"_qs;
    // A slash after the year or a number and dot before the day means the digits belong to a
    // longer number. Nothing is returned in either case, not even a shortened date.
    QTest::newRow("followed by a slash") << u"15.01.2024/1"_qs << QString();
    QTest::newRow("preceded by a number and a dot") << u"1.15.01.2024"_qs << QString();
    QTest::newRow("digits of another script read as nothing") << u"١٥.01.2024"_qs << QString();
    // Two readings overlap: "15 մարտի 2024" covers 0-13, and "2024 թ. ապրիլի 1" would start at 9,
    // inside it. The earlier one wins and the year is not used twice.
    QTest::newRow("a date starting inside another is dropped")
        << u"15 մարտի 2024 թ. ապրիլի 1"_qs << u"0-13 2024-03-15"_qs;
    // Three different notations in one text must come out in text order, not grouped by notation.
    // The order matters to callers that take the first date or compare neighbours.
    QTest::newRow("ordered by position") << u"2024 թ. մարտի 5 и 01.02.2024 и 3 мая 2024"_qs
                                         << u"0-15 2024-03-05 | 18-28 2024-02-01 | 30-41 2024-05-03"_qs;
    QTest::newRow("no dates") << u"Дело № 2-1/2024"_qs << QString();
    QTest::newRow("empty") << QString() << QString();
}

void tst_CaseParserDates::findDates()
{
    QFETCH(QString, flat);
    QFETCH(QString, dates);
    QCOMPARE(describe(CaseParser::findDates(flat)), dates);
}

void tst_CaseParserDates::excluded_data()
{
    QTest::addColumn<QString>("flat");
    QTest::addColumn<bool>("excluded");

    QTest::newRow("deadline до") << u"срок до 01.03.2024"_qs << true;
    QTest::newRow("не позднее, day in guillemets") << u"не позднее «01» марта 2024"_qs << true;
    // Only the first date of a row is tested, so this one checks that a range's opening date after
    // "с" is not excluded. It says nothing about the date after "по".
    QTest::newRow("по") << u"с 01.02.2024 по 01.03.2024"_qs << false; // the first date follows "с"
    QTest::newRow("от") << u"определением от 10.01.2024"_qs << true;
    QTest::newRow("срок") << u"в срок 10.01.2024"_qs << true;
    QTest::newRow("Armenian deadline") << u"մինչև 15.03.2024"_qs << true;
    // The letters "до" end the word "чудо" right before the date, so the deadline word has to be
    // matched as a whole word.
    QTest::newRow("до inside a word is not a deadline") << u"чудо 10.01.2024"_qs << false;
    // Birth words stand after the date, unlike the deadline words above, so excluded() needs the
    // text on both sides of the range.
    QTest::newRow("born, words") << u"Брумов А.Б., 01.02.1990 года рождения"_qs << true;
    QTest::newRow("born, г.р.") << u"Брумов А.Б., 01.02.1990 г.р."_qs << true;
    QTest::newRow("born, Armenian") << u"01.02.1990 թ. ծնված"_qs << true;
    QTest::newRow("a hearing date") << u"назначить на 10.01.2024"_qs << false;
}

void tst_CaseParserDates::excluded()
{
    QFETCH(QString, flat);
    QFETCH(bool, excluded);
    const QList<CaseParser::FoundDate> dates = CaseParser::findDates(flat);
    // Must come before first(), which may not be called on an empty list; a row whose date is not
    // found fails here instead of crashing.
    QVERIFY(!dates.isEmpty());
    QCOMPARE(CaseParser::excluded(flat, dates.first()), excluded);
}

void tst_CaseParserDates::hearing_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("actDate");
    QTest::addColumn<QString>("hearing"); // a day, or a day and a time when the hearing has one
    QTest::addColumn<QString>("room");

    QTest::newRow("postponed arbitration hearing")
        << u"АРБИТРАЖНЫЙ СУД ГОРОДА КЕДРОВСКА\nОПРЕДЕЛЕНИЕ\nоб отложении судебного разбирательства\n"
           "г. Кедровск\n15 января 2024 года\nДело № А40-1/2024\nАрбитражный суд в составе судьи Брумовой "
           "А.Б., "
           "рассмотрев в открытом судебном заседании дело по иску ООО «Кедр» к АО «Лес» о взыскании "
           "задолженности,\nОПРЕДЕЛИЛ:\nотложить судебное разбирательство на 20 февраля 2024 года в 10 час. "
           "30 "
           "мин. в помещении суда, зал № 305."_qs
        << u"2024-01-15"_qs << u"2024-02-20T10:30"_qs << u"305"_qs;
    QTest::newRow("no dates") << u"Определение без даты"_qs << QString() << QString() << QString();
    // "отложить заседание" also stands before 12.06.2025 in the reasons, so the keyword alone
    // would pick the wrong day. The date after the operative word wins, and that word is
    // recognised even when its letters are spaced out.
    QTest::newRow("a date in the reasons gives way to the operative part")
        << u"г. Кедровск 10 июня 2025 года. Представитель просил отложить заседание, так как находится в "
           "отпуске до 12.06.2025. о п р е д е л и л: отложить разбирательство на 19 июня 2025 года на 11 "
           "час. 20 мин."_qs
        << u"2025-06-10"_qs << u"2025-06-19T11:20"_qs << QString();
    // "до" marks a deadline in the table for excluded(), but after "перерыв" it names the day the
    // sitting goes on. The second "до" likewise introduces the time, 10:15.
    QTest::newRow("a break is the next sitting")
        << u"г. Кедровск 2 сентября 2025 года. В судебном заседании объявлялся перерыв до 04.09.2025 до 10 "
           "час. 15 мин."_qs
        << u"2025-09-02"_qs << u"2025-09-04T10:15"_qs << QString();
    QTest::newRow("protocol ruling postpones")
        << u"г. Кедровск 2 сентября 2025 года. Суд, совещаясь на месте, определил (протокольное "
           "определение): рассмотрение дела отложить на 16.09.2025 в 09:30."_qs
        << u"2025-09-02"_qs << u"2025-09-16T09:30"_qs << QString();
    // The reasons do hold a later date next to "назначить заседание", but the order stays the
    // case, so no hearing is returned. Compare the row below where the claim is accepted and the
    // earlier sitting still counts.
    QTest::newRow("a stay takes no sitting from its reasons")
        << u"г. Кедровск 2 сентября 2025 года. Ответчик просил назначить заседание на 20.09.2025. ОПРЕДЕЛИЛ: "
           "приостановить производство по делу."_qs
        << u"2025-09-02"_qs << QString() << QString();
    // Both dates could pass for the act's own; the first in the text is taken, although the
    // second, 3 May, is the earlier day.
    QTest::newRow("Armenian date in guillemets")
        << u"ք. Երևան «12» հունիսի 2025թ. Դատարանը ... 2025 թվականի մայիսի 3-ին"_qs << u"2025-06-12"_qs
        << QString() << QString();
    QTest::newRow("an act date alone")
        << u"г. Кедровск 15 января 2024 года"_qs << u"2024-01-15"_qs << QString() << QString();
    QTest::newRow("act date with a time is the start of its day")
        << u"15.01.2024 16:40 г. Кедровск"_qs << u"2024-01-15"_qs << QString() << QString();
    // The first date in the text is skipped as act date because it announces a sitting. 15
    // January, which comes second, is taken instead, so position alone does not decide.
    QTest::newRow("announced hearing is not the act date")
        << u"Назначить дело к разбирательству в судебном заседании на 20.02.2024 в 10:00. "
           "г. Кедровск 15 января 2024 года"_qs
        << u"2024-01-15"_qs << u"2024-02-20T10:00"_qs << QString();
    // "от" and "до" rule out both dates as the act date. With no act date to compare against, a
    // date with a time is accepted as the hearing, here despite its deadline word; the next row
    // drops the time and gets nothing.
    QTest::newRow("no act date: any timed date, even a deadline")
        << u"Определением от 10.01.2024 установлен срок до 01.03.2024 10:00."_qs << QString()
        << u"2024-03-01T10:00"_qs << QString();
    QTest::newRow("no act date and nothing timed")
        << u"Определением от 10.01.2024 установлен срок до 01.03.2024."_qs << QString() << QString()
        << QString();
    // A hearing has to fall on a later day than the act. The comparison is by day, so 15:00 on the
    // act's own date does not count as later.
    QTest::newRow("the act's own day is no hearing")
        << u"15 января 2024 года. Судебное заседание 15.01.2024 в 15:00 продолжено."_qs << u"2024-01-15"_qs
        << QString() << QString();
    QTest::newRow("an earlier day is no hearing")
        << u"15 января 2024 года. Судебное заседание 10.01.2024 в 15:00 отложено."_qs << u"2024-01-15"_qs
        << QString() << QString();
    // The prefix is 51 units long and ends with the keyword. Padding to 251 and adding a space
    // puts the date's first digit 201 units after the keyword, inside the limit; the next row
    // makes it 231 and the hearing is lost.
    QTest::newRow("keyword within 220 units before the date")
        << padTo(u"г. Кедровск 15 января 2024 года. Судебное заседание"_qs, 51 + 200) +
               u" 20.02.2024 в 10:00"_qs
        << u"2024-01-15"_qs << u"2024-02-20T10:00"_qs << QString();
    QTest::newRow("keyword more than 220 units before the date")
        << padTo(u"г. Кедровск 15 января 2024 года. Судебное заседание"_qs, 51 + 230) +
               u" 20.02.2024 в 10:00"_qs
        << u"2024-01-15"_qs << QString() << QString();
    // Both sittings are timed, later than the act and near a keyword. The one after "ОПРЕДЕЛИЛ" is
    // preferred although it comes second, and the room is the one given beside it.
    QTest::newRow("after the operative words first")
        << u"г. Кедровск 15 января 2024 года. Судебное заседание было назначено на 01.02.2024 в 09:00. "
           "ОПРЕДЕЛИЛ: отложить судебное заседание на 20.02.2024 в 11:00, каб. 412."_qs
        << u"2024-01-15"_qs << u"2024-02-20T11:00"_qs << u"412"_qs;
    QTest::newRow("ordinary-case operative words")
        << u"г. Кедровск 15 января 2024 года. Заседание назначалось на 01.02.2024 в 09:00. "
           "Суд определил: назначить заседание на 21.02.2024 в 12:00."_qs
        << u"2024-01-15"_qs << u"2024-02-21T12:00"_qs << QString();
    // The operative part names no date but does not stay the case either, so the search falls back
    // to the text before it and finds both the sitting and its room.
    QTest::newRow("before the operative words when nothing follows them")
        << u"г. Кедровск 15 января 2024 года. Судебное заседание назначено на 01.02.2024 в 09:00 в зале № 5. "
           "ОПРЕДЕЛИЛ: исковое заявление принять к производству."_qs
        << u"2024-01-15"_qs << u"2024-02-01T09:00"_qs << u"5"_qs;
    QTest::newRow("deadline is no hearing")
        << u"г. Кедровск 15 января 2024 года. ОПРЕДЕЛИЛ: назначить, представить отзыв в срок до 01.02.2024, "
           "судебное заседание 10.02.2024 в 10:00"_qs
        << u"2024-01-15"_qs << u"2024-02-10T10:00"_qs << QString();
    // "отложено до" sets the new day, so "до" is no deadline here. The missing "T" in the expected
    // value also requires hearingHasTime to be false.
    QTest::newRow("untimed hearing")
        << u"г. Кедровск 15 января 2024 года. Слушание отложено до 20.02.2024."_qs << u"2024-01-15"_qs
        << u"2024-02-20"_qs << QString();
    QTest::newRow("untimed hearing, no deadline word")
        << u"г. Кедровск 15 января 2024 года. Слушание отложено на 20.02.2024."_qs << u"2024-01-15"_qs
        << u"2024-02-20"_qs << QString();
    QTest::newRow("Armenian notice")
        << u"Երևան, 2024 թվականի փետրվարի 1-ին\nԴատական նիստը կկայանա 2024 թվականի մարտի 15-ին, ժամը 11:00, "
           "դահլիճ N 4"_qs
        << u"2024-02-01"_qs << u"2024-03-15T11:00"_qs << u"4"_qs;
    QTest::newRow("Armenian postponement, day first")
        << u"ՈՐՈՇԵՑ\nՆիստը հետաձգել մինչև 15 մարտի 2024 թ., ժամը 10:30, սենյակ 12"_qs << QString()
        << u"2024-03-15T10:30"_qs << u"12"_qs;
    // The birth date is passed over as act date, and the summons date does not take its place: the
    // act date stays empty while the hearing is found.
    QTest::newRow("born on is neither act date nor hearing")
        << u"Брумов А.Б., 01.02.1990 г.р., вызывается в судебное заседание 20.02.2024 в 10:00"_qs << QString()
        << u"2024-02-20T10:00"_qs << QString();
}

void tst_CaseParserDates::hearing()
{
    QFETCH(QString, text);
    QFETCH(QString, actDate);
    QFETCH(QString, hearing);
    QFETCH(QString, room);

    ParsedAct r;
    CaseParser::hearing(flatOf(text), r);
    QCOMPARE(r.actDate ? wall(*r.actDate, false) : QString(), actDate);
    // wall() printed the act date without its time, so a leftover 16:40 from the row "act date
    // with a time" would go unseen. This checks separately that the value is midnight in the Clock
    // zone.
    if (r.actDate)
        QCOMPARE(r.actDate->toTimeZone(Clock::timeZone()).time(), QTime(0, 0));
    QCOMPARE(r.hearing ? wall(*r.hearing, r.hearingHasTime) : QString(), hearing);
    // The expected flag is read from the row's own text: a "T" means a time. For rows with an
    // empty hearing it must therefore be false.
    QCOMPARE(r.hearingHasTime, hearing.contains(u'T'));
    QCOMPARE(r.room, room);
}

// Whole acts through parse(): the act's own number and court tell its sittings from others'.
void tst_CaseParserDates::hearingOfWholeAct_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("hearing");

    // Shared opening that gives the act a court, a date of 5 May 2026 and the number 2-310/2026.
    // The rows built on it vary only what follows, so the court and number named there can be
    // compared with these.
    const QString head =
        u"Лесной районный суд г. Кедровска\nОПРЕДЕЛЕНИЕ\nг. Кедровск 5 мая 2026 года\n"
        "Дело № 2-310/2026\nСудья Лесного районного суда г. Кедровска Брумова Е.В., рассмотрев "
        "ходатайство ответчика, установил: "_qs;
    // 3 June is the first suitable date, but it belongs to a different court, so the search must
    // go on to 10 June. The next row names the act's own court, in another case form, and keeps 3
    // June.
    QTest::newRow("a sitting of another court")
        << head + u"ответчик сообщил, что его иск о разделе имущества назначен к рассмотрению Заречным "
                  "городским судом на 3 июня 2026 года в 10:00. Судебное заседание по настоящему делу "
                  "назначено на 10 июня 2026 года в 11:00. ОПРЕДЕЛИЛ: ходатайство удовлетворить."_qs
        << u"2026-06-10T11:00"_qs;
    QTest::newRow("a sitting of this court")
        << head + u"ответчик просил назначить заседание в Лесном районном суде на 3 июня 2026 года в 10:00. "
                  "ОПРЕДЕЛИЛ: ходатайство удовлетворить."_qs
        << u"2026-06-03T10:00"_qs;
    // The number in the brackets differs from the act's own, which rules the sitting out even
    // though it has a keyword, a later day and a time. The row after it has the same date with the
    // act's number and accepts it.
    QTest::newRow("a sitting in another case")
        << head + u"свидетель занят в другом процессе (дело № 2-455/2026, судебное заседание назначено на "
                  "23.06.2026 в 09:00). ОПРЕДЕЛИЛ: ходатайство отклонить."_qs
        << QString();
    QTest::newRow("a sitting in this case by its number")
        << head + u"по делу № 2-310/2026 судебное заседание назначено на 23.06.2026 в 09:00. ОПРЕДЕЛИЛ: "
                  "ходатайство отклонить."_qs
        << u"2026-06-23T09:00"_qs;
    // Unlike an order that accepts a claim, a panel's ruling on a complaint leaves no sitting to
    // come, so the search does not fall back to the date in the reasons.
    QTest::newRow("a panel's operative words end the matter")
        << u"АПЕЛЛЯЦИОННОЕ ОПРЕДЕЛЕНИЕ\nг. Кедровск 5 мая 2026 года\nСудебная коллегия, рассмотрев жалобу, "
           "установила: ответчик указал, что заседание назначено на 20.05.2026 в 10:00. Судебная коллегия "
           "определила: решение оставить без изменения."_qs
        << QString();
    // More than 250 units separate "заседание" from the date, beyond the 220 that limits the
    // keyword in the hearing table. The appointment directly after "ПОСТАНОВИЛ" must still reach
    // its date across the long list of charges.
    QTest::newRow("an order that names the accused at length")
        << u"ПОСТАНОВЛЕНИЕ\nг. Кедровск 27 февраля 2026 года\nДело № 1-88/2026\nПОСТАНОВИЛ: 1. Назначить "
           "открытое судебное заседание по уголовному делу в отношении Брумова Андрея Борисовича, "
           "обвиняемого в совершении преступления, предусмотренного частью 4 статьи 159 УК РФ, и Звякиной "
           "Веры Геннадьевны, обвиняемой в совершении преступления, предусмотренного частью 5 статьи 33, "
           "частью 4 статьи 159 УК РФ, на 10 марта 2026 года в 10 часов 00 минут в зале № 4."_qs
        << u"2026-03-10T10:00"_qs;
    QTest::newRow("a sitting called off")
        << head + u"назначена экспертиза. ОПРЕДЕЛИЛ: производство по делу приостановить. Судебное заседание, "
                  "назначенное на 14 мая 2026 года в 10:00, отменить."_qs
        << QString();
    // "отменить" also follows the date here, but in a sentence about something else. The
    // cancelling word has to concern the sitting itself, as it does in the row above.
    QTest::newRow("a sitting set, another order called off")
        << head + u"ОПРЕДЕЛИЛ: судебное заседание отложить на 14 мая 2026 года в 10:00. Меры по обеспечению "
                  "иска отменить."_qs
        << u"2026-05-14T10:00"_qs;
    QTest::newRow("an Armenian sitting called off")
        << u"Լոռու մարզի ընդհանուր իրավասության դատարան\nՈՐՈՇՈՒՄ\n05.05.2026 ք. Վանաձոր\nԴատարանը "
           "պարզեց՝ նշանակվել է փորձաքննություն: ՈՐՈՇԵՑ՝ 1. Գործի վարույթը կասեցնել: 2026 թվականի մայիսի "
           "20-ի ժամը 11:00-ին նշանակված դատական նիստը հանել քննությունից:"_qs
        << QString();
    // The cancellation stands in the reasons and uses a noun, "подлежит отмене", not the verb of
    // an order. It still rules the sitting out.
    QTest::newRow("a sitting the reasons say is to be called off")
        << head +
               u"заседание, назначенное на 14 мая 2026 года в 10:00, подлежит отмене в связи с назначением "
               "экспертизы. ОПРЕДЕЛИЛ: назначить экспертизу."_qs
        << QString();
}

void tst_CaseParserDates::hearingOfWholeAct()
{
    QFETCH(QString, text);
    QFETCH(QString, hearing);
    const ParsedAct r = CaseParser::parse(text);
    QCOMPARE(r.hearing ? wall(*r.hearing, r.hearingHasTime) : QString(), hearing);
}

void tst_CaseParserDates::timedRepeatNearby_data()
{
    // QFETCH needs exactly the column's type, so the rows wrap their numbers in qsizetype; a plain
    // int would not match.
    QTest::addColumn<qsizetype>("timedAt");
    QTest::addColumn<QString>("hearing");

    // The untimed candidate stands at 1000, so these positions are 250, 299 and 300 units after
    // it. A timed date less than 300 units on replaces it; at exactly 300 the first one stays.
    QTest::newRow("250 units on: the timed repeat") << qsizetype(1250) << u"2024-03-01T10:00"_qs;
    QTest::newRow("299 units on: the timed repeat") << qsizetype(1299) << u"2024-03-01T10:00"_qs;
    QTest::newRow("300 units on: the untimed first") << qsizetype(1300) << u"2024-02-20"_qs;
}

void tst_CaseParserDates::timedRepeatNearby()
{
    QFETCH(qsizetype, timedAt);
    QFETCH(QString, hearing);

    // An untimed candidate at 1000 and a timed one later, each right after a hearing keyword.
    QString flat = padTo(u"г. Кедровск 15 января 2024 года."_qs, 986) + u" заседание на "_qs;
    QCOMPARE(flat.size(), 1000);
    flat += u"20.02.2024."_qs;
    flat = padTo(flat, timedAt - 14) + u" заседание на "_qs + u"01.03.2024 в 10:00"_qs;

    const QList<CaseParser::FoundDate> dates = CaseParser::findDates(flat);
    // Makes sure the layout is as intended before the choice is tested: the act date, the untimed
    // candidate and the timed one, with the last two at the planned positions.
    QCOMPARE(dates.size(), 3);
    QCOMPARE(dates.at(1).pos, 1000);
    QCOMPARE(dates.at(2).pos, timedAt);

    ParsedAct r;
    CaseParser::hearing(flat, r);
    QVERIFY(r.hearing);
    QCOMPARE(wall(*r.hearing, r.hearingHasTime), hearing);
}

void tst_CaseParserDates::room_data()
{
    QTest::addColumn<QString>("flat");
    QTest::addColumn<QString>("room");

    QTest::newRow("зал №") << u"20.02.2024 в 10:00, зал № 5"_qs << u"5"_qs;
    QTest::newRow("кабинет") << u"20.02.2024 в 10:00, каб. 412"_qs << u"412"_qs;
    QTest::newRow("Armenian number before the word")
        << u"2025 թվականի մարտի 3-ին, ժամը 10:00, թիվ 8 դահլիճում"_qs << u"8"_qs;
    // A number in brackets that follows the room is kept as part of it, so the result is text and
    // not a plain number.
    QTest::newRow("cabinet in brackets")
        << u"20.02.2024 в зале судебного заседания № 12 (каб. 305)"_qs << u"12 (каб. 305)"_qs;
    QTest::newRow("letter after the number") << u"20.02.2024, зал 3А, этаж 2"_qs << u"3А"_qs;
    QTest::newRow("аудитория") << u"20.02.2024 в аудитории N 7"_qs << u"7"_qs;
    QTest::newRow("Armenian hall") << u"20.02.2024, դահլիճ N 4"_qs << u"4"_qs;
    QTest::newRow("Armenian room") << u"20.02.2024, սենյակ 15"_qs << u"15"_qs;
    // The longer number is refused as a whole, not cut down to its first four digits.
    QTest::newRow("five digits are no room") << u"20.02.2024, зал 12345"_qs << QString();
    QTest::newRow("none") << u"20.02.2024 в 10:00"_qs << QString();
    // The digit 5 is at position 258, inside the 260 units searched from the start. In the next
    // row it is at 261: the word "зал" still fits but its number does not, and no room is
    // returned.
    QTest::newRow("room just within 260 after") << padTo(u"20.02.2024"_qs, 253) + u" зал 5"_qs << u"5"_qs;
    QTest::newRow("room more than 260 after") << padTo(u"20.02.2024"_qs, 256) + u" зал 5"_qs << QString();
}

void tst_CaseParserDates::room()
{
    QFETCH(QString, flat);
    QFETCH(QString, room);
    QCOMPARE(CaseParser::room(flat, 0), room);
}

void tst_CaseParserDates::isPostponement_data()
{
    QTest::addColumn<QString>("flat");
    QTest::addColumn<bool>("postponement");

    QTest::newRow("отложить") << u"ОПРЕДЕЛИЛ: отложить судебное разбирательство"_qs << true;
    QTest::newRow("subject in capitals") << u"ОПРЕДЕЛЕНИЕ ОБ ОТЛОЖЕНИИ судебного разбирательства"_qs << true;
    QTest::newRow("Armenian order") << u"ՈՐՈՇԵՑ Դատական նիստը հետաձգել"_qs << true;
    QTest::newRow("Armenian protocol ruling")
        << u"Դատարանը, խորհրդակցելով տեղում, որոշեց՝ նիստը հետաձգել"_qs << true;
    QTest::newRow("Russian protocol ruling")
        << u"Суд, совещаясь на месте, определил (протокольное определение): рассмотрение дела отложить"_qs
        << true;
    QTest::newRow("Armenian subject") << u"ՈՐՈՇՈՒՄ դատական նիստը հետաձգելու մասին"_qs << true;
    // The text speaks of a postponement, but as something an earlier ruling did; the present order
    // grants a request. The word alone is therefore not enough, and neither is it in a party's
    // request, as in the next row.
    QTest::newRow("earlier postponement quoted")
        << u"ОПРЕДЕЛЕНИЕ от 10 июня 2024 г. Определением от 3 мая 2024 года рассмотрение жалобы было "
           u"отложено "
           "на 10 июня 2024 года. ОПРЕДЕЛИЛ: ходатайство удовлетворить."_qs
        << false;
    QTest::newRow("party's request")
        << u"Ответчик заявил ходатайство об отложении судебного разбирательства."_qs << false;
    QTest::newRow("appointment") << u"назначить судебное заседание"_qs << false;
    QTest::newRow("empty") << QString() << false;
}

void tst_CaseParserDates::isPostponement()
{
    QFETCH(QString, flat);
    QFETCH(bool, postponement);
    QCOMPARE(CaseParser::isPostponement(flat), postponement);
}

void tst_CaseParserDates::wallTimesAcrossDaylightSaving_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("hasTime");
    // The instant in each zone, UTC.
    QTest::addColumn<QString>("moscow");
    QTest::addColumn<QString>("yerevan");
    QTest::addColumn<QString>("berlin");

    // In Berlin 02:30 on 31 March 2024 does not exist: the next existing time, 03:00 summer time, is taken.
    QTest::newRow("spring-forward gap")
        << u"15 января 2024 года. ОПРЕДЕЛИЛ: отложить судебное заседание на 31.03.2024 в 02:30"_qs << true
        << u"2024-03-30T23:30:00Z"_qs << u"2024-03-30T22:30:00Z"_qs << u"2024-03-31T01:00:00Z"_qs;
    // 02:30 on 27 October 2024 happens twice in Berlin: the first, still summer time, is taken.
    QTest::newRow("repeated autumn hour")
        << u"15 января 2024 года. ОПРЕДЕЛИЛ: отложить судебное заседание на 27.10.2024 в 02:30"_qs << true
        << u"2024-10-26T23:30:00Z"_qs << u"2024-10-26T22:30:00Z"_qs << u"2024-10-27T00:30:00Z"_qs;
    QTest::newRow("summer hearing")
        << u"15 января 2024 года. ОПРЕДЕЛИЛ: отложить судебное заседание на 15.07.2024 в 10:00"_qs << true
        << u"2024-07-15T07:00:00Z"_qs << u"2024-07-15T06:00:00Z"_qs << u"2024-07-15T08:00:00Z"_qs;
    // Berlin changes its clocks at 02:00, so midnight that day is still winter time, one hour
    // ahead of UTC: 23:00 on 30 March. An offset taken from later in the day would give 22:00.
    QTest::newRow("untimed hearing on the day clocks change")
        << u"15 января 2024 года. ОПРЕДЕЛИЛ: отложить судебное заседание на 31.03.2024"_qs << false
        << u"2024-03-30T21:00:00Z"_qs << u"2024-03-30T20:00:00Z"_qs << u"2024-03-30T23:00:00Z"_qs;
}

void tst_CaseParserDates::wallTimesAcrossDaylightSaving()
{
    QFETCH(QString, text);
    QFETCH(bool, hasTime);
    QFETCH(QString, moscow);
    QFETCH(QString, yerevan);
    QFETCH(QString, berlin);

    // The zone's id picks the column to compare with. In another zone the test is skipped, as no
    // instant is listed for it.
    const QByteArray zone = Clock::timeZone().id();
    QString expected;
    if (zone == "Europe/Moscow")
        expected = moscow;
    else if (zone == "Asia/Yerevan")
        expected = yerevan;
    else if (zone == "Europe/Berlin")
        expected = berlin;
    else
        QSKIP("Instants are listed for Europe/Moscow, Asia/Yerevan and Europe/Berlin only");

    ParsedAct r;
    CaseParser::hearing(flatOf(text), r);
    QVERIFY(r.hearing);
    QCOMPARE(r.hearingHasTime, hasTime);
    // Compares the instant and not the wall time, because both passes of 02:30 on 27 October would
    // print alike in Berlin and hide which one was chosen.
    QCOMPARE(r.hearing->toUTC().toString(Qt::ISODate), expected);
}

void tst_CaseParserDates::zoneIsTakenOnce()
{
    const QString flat =
        flatOf(u"15 января 2024 года. ОПРЕДЕЛИЛ: отложить заседание на 20.02.2024 в 10:00"_qs);
    // This first call has to run before the zone is changed, so that the parser has taken its zone
    // even when this test is run alone.
    ParsedAct before;
    CaseParser::hearing(flat, before);
    QVERIFY(before.hearing);

    // A zone change after the calendar was made changes nothing the parser computes.
    const QByteArray other = Clock::timeZone().id() == "Asia/Tokyo" ? "Europe/Lisbon" : "Asia/Tokyo";
    // The substitute always differs from the current zone. If the parser read it again, 10:00 in
    // Tokyo would be 01:00 UTC, while 10:00 in Moscow is 07:00 UTC, and the comparison would fail.
    Clock::setTimeZone(QTimeZone(other));
    ParsedAct after;
    CaseParser::hearing(flat, after);
    // Stands before the comparisons on purpose: a failing QCOMPARE returns from the function at
    // once and would leave the changed zone in place for whatever runs next.
    Clock::setTimeZone(std::nullopt);
    QCOMPARE(after, before);
    QCOMPARE(after.hearing->toMSecsSinceEpoch(), before.hearing->toMSecsSinceEpoch());
}

PELLANOR_TEST_MAIN(tst_CaseParserDates)
#include "tst_CaseParserDates.moc"
