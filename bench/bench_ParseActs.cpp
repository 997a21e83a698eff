// parse on acts of growing size, and on texts made to defeat a backtracking search, in one run.
// Sizes are UTF-8 bytes of the text, as its file would weigh (1 KB = 1024 bytes).
#include "CaseParser.h"

#include <benchmark/benchmark.h>

#include <QString>
#include <QStringList>

namespace {

// Times CaseParser::parse on texts put together in memory, so no file reading enters the figures.
// Three builders take a byte count and return a text: a court decision, an unbroken run of claim
// phrases, and a hearing list with one line per hearing. The BM_ functions turn their argument
// from kilobytes into bytes, build the text and hand it to run, which loops over the parse and
// reports throughput. The text is ready before the timed loop starts, so building it costs the
// result nothing.
const QString heading = uR"(АРБИТРАЖНЫЙ СУД ГОРОДА КЕДРОВСКА
115191, г. Кедровск, ул. Лесная, д. 17

Р Е Ш Е Н И Е
Именем Российской Федерации

г. Кедровск
15 января 2024 года                                    Дело № А40-151844/23-123-456

Арбитражный суд города Кедровска в составе судьи Брумовой А.Б.,
при ведении протокола судебного заседания секретарем Лисицыной Е.В.,
рассмотрев в открытом судебном заседании дело по иску Общества с ограниченной ответственностью «Кедр» (ОГРН 1027700132195, ИНН 7701234567) к Акционерному обществу «Лесопромышленная компания» (ОГРН 1047796012345) о взыскании задолженности по договору поставки № 17/2022 от 01.03.2022 в размере 1 250 000 руб.,
третье лицо, не заявляющее самостоятельных требований относительно предмета спора: ООО «Транзит-Логистик»,
при участии:
от истца – Звякин В.Г. по доверенности от 10.01.2024,
от ответчика – не явился, извещен,

УСТАНОВИЛ:
)"_qs;

// The reasoning of a long decision: facts, law and other cases cited, with their numbers and dates.
const QStringList reasoning = {
    uR"(Как следует из материалов дела, между истцом (поставщик) и ответчиком (покупатель) заключен договор поставки № %1/2022 от %2.03.2022, по условиям которого поставщик обязался передать в собственность покупателя товар, а покупатель – принять и оплатить его в порядке и сроки, предусмотренные договором.)"_qs,
    uR"(Во исполнение условий договора истец поставил ответчику товар на общую сумму %1 руб. %2 коп., что подтверждается универсальными передаточными документами № %1 от %2.04.2022, № %3 от 1%2.05.2022, подписанными представителями сторон и скрепленными печатями организаций.)"_qs,
    uR"(Согласно статье 309 Гражданского кодекса Российской Федерации обязательства должны исполняться надлежащим образом в соответствии с условиями обязательства и требованиями закона, иных правовых актов, а при отсутствии таких условий и требований – в соответствии с обычаями или иными обычно предъявляемыми требованиями.)"_qs,
    uR"(Аналогичная правовая позиция изложена в постановлении Арбитражного суда Уральского округа от %2.11.2021 по делу № А60-%1/2020 по иску ООО «Ромашка-%3» к АО «Северстрой» о взыскании долга по договору подряда, при участии третьего лица, и в определении Верховного Суда Российской Федерации от %2.02.2019 № 305-ЭС18-%1.)"_qs,
    uR"(В судебном заседании %2.12.2023 представитель истца поддержал исковые требования в полном объеме, представил акт сверки взаимных расчетов за период с 01.01.2022 по 31.12.2022; ответчик явку представителя не обеспечил, отзыв на исковое заявление не представил.)"_qs,
    uR"(Доводы ответчика, изложенные в письме от %2.09.2023 исх. № %1, судом отклоняются, поскольку противоречат представленным в материалы дела доказательствам и не подтверждены документально (статья 65 Арбитражного процессуального кодекса Российской Федерации).)"_qs,
    uR"(Претензия истца от %2.06.2023 № %1 с требованием оплатить задолженность оставлена ответчиком без ответа и удовлетворения, что послужило основанием для обращения в арбитражный суд с настоящим иском; досудебный порядок урегулирования спора соблюден.)"_qs,
    uR"(Расчет неустойки судом проверен и признан верным; оснований для применения статьи 333 Гражданского кодекса Российской Федерации суд не усматривает, поскольку ответчиком не представлено доказательств явной несоразмерности неустойки последствиям нарушения обязательства.)"_qs,
};

// The literal opens with a line break. The text before it already ends with one, so a blank line
// parts the reasoning from this closing section.
const QString operative = uR"(
Руководствуясь статьями 110, 167-170, 176 Арбитражного процессуального кодекса Российской Федерации, арбитражный суд

Р Е Ш И Л:

Взыскать с Акционерного общества «Лесопромышленная компания» в пользу Общества с ограниченной ответственностью «Кедр» задолженность в размере 1 250 000 руб., а также расходы по уплате государственной пошлины.
Решение может быть обжаловано в Девятый арбитражный апелляционный суд в течение месяца со дня его принятия.

Судья                                                        А.Б. Брумова
)"_qs;

// QString counts UTF-16 units, and a Cyrillic letter is one unit but two UTF-8 bytes: «Кедр» has
// size 4 and counts as 8 here. The whole text is converted on each call, so keep it out of timed
// loops.
qsizetype utf8Size(const QString &text)
{
    return text.toUtf8().size();
}

// A decision of about `bytes` bytes: heading, as many reasoning paragraphs as fit, the operative part.
QString realisticAct(qsizetype bytes)
{
    QString text = heading;
    const qsizetype tail = utf8Size(operative);
    // The size is tested before a paragraph is added, so the last one may carry the act past the
    // target by less than its own length. A target smaller than heading plus ending gets no
    // reasoning at all.
    for (int i = 0; utf8Size(text) + tail < bytes; ++i) {
        QString p = reasoning.at(i % reasoning.size());
        // Plain replacement suits paragraphs that lack some markers; QString::arg would put its
        // first value into the lowest marker present, even %2. The numbers vary with i while days
        // stay within 10-27, valid in any month. At i = 8 the first paragraph returns with 64352,
        // 18 and 208.
        p.replace(u"%1"_qs, QString::number(1000 + (i * 7919) % 90000))
            .replace(u"%2"_qs, QString::number(10 + i % 18))
            .replace(u"%3"_qs, QString::number(200 + i % 700));
        text += p + u'\n';
    }
    return text + operative;
}

// Claim phrases that never end: the search pattern would try every split of every phrase.
QString hostileClaims(qsizetype bytes)
{
    QString text;
    // A phrase is 41 bytes, 17 Cyrillic letters and 7 spaces, so 30 KB (30720 bytes) takes 750 of
    // them, 30750 bytes, all on one line.
    while (utf8Size(text) < bytes)
        text += u"по иску ааа к ббб о ввв "_qs;
    return text;
}

// A court's list of the day's hearings as a web page gives it: realistic, and just as endless.
QString listOfHearings(qsizetype bytes)
{
    QString text = u"Расписание судебных заседаний на 18.03.2024\n"_qs;
    // Row i = 0 reads "1 | 2-1000/2024 | 10:10"; the minutes run from 10 to 59, always two digits,
    // and start over at i = 50.
    for (int i = 0; utf8Size(text) < bytes; ++i)
        text +=
            u"%1 | 2-%2/2024 | 10:%3 | 12 | по иску Брумова А.Б. к ООО «Кедр» о взыскании долга | Тихонова Е.Л.\n"_qs
                .arg(i + 1)
                .arg(1000 + i)
                .arg(10 + i % 50);
    return text;
}

// The result is made and destroyed inside the loop, so freeing it is timed too.
void run(benchmark::State &state, const QString &text)
{
    for (auto _ : state) {
        ParsedAct act = CaseParser::parse(text);
        benchmark::DoNotOptimize(act);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * utf8Size(text));
    // The real size, which can exceed the size asked for because the builders finish their last
    // piece.
    state.counters["bytes"] = double(utf8Size(text));
}

void BM_ParseRealisticAct(benchmark::State &state)
{
    run(state, realisticAct(state.range(0) * 1024));
}

void BM_ParseHostileClaims(benchmark::State &state)
{
    run(state, hostileClaims(state.range(0) * 1024));
}

void BM_ParseListOfHearings(benchmark::State &state)
{
    run(state, listOfHearings(state.range(0) * 1024));
}

} // namespace

// Tenfold steps show how the time grows: with linear parsing, bytes per second stay about level.
BENCHMARK(BM_ParseRealisticAct)->Arg(3)->Arg(30)->Arg(300)->Unit(benchmark::kMillisecond);
// Same size as the middle realistic act, so the two times compare directly.
BENCHMARK(BM_ParseHostileClaims)->Arg(30)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParseListOfHearings)->Arg(30)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
