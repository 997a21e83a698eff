/*
 * Builds the demonstration's cases and ruling text around the current day, in the time zone given
 * by `Clock`. `cases` assembles each entry through `sample` and `hearing`, and each hearing gets
 * its instant from `at`. `actText` uses `at` as well, so its dates move along with those of the
 * cases. Nothing is kept between calls.
 */
#include "DemoSamples.h"

#include "Clock.h"

using namespace Qt::Literals::StringLiterals;

namespace DemoSamples {

QDateTime at(int days, int hour, int minute)
{
    // Days are added to the calendar date, not as spans of 24 hours, so a clock change in between
    // does not shift the wanted hour.
    const QDate day = Clock::localNow().date().addDays(days);
    const QTime wanted(hour, minute);
    // A time inside a clock change does not exist: take the first minute after it that does, as the clock
    // on the wall shows it.
    for (int step = 0; step <= 24 * 60; ++step) {
        // Step 0 is the wanted time itself, so an ordinary day ends the search at once. If the
        // clock jumps from 02:00 to 03:00, a wanted 02:30 is tried minute by minute until 03:00
        // fits at step 30.
        const QTime candidate = wanted.addSecs(60 * step);
        const QDateTime t(day, candidate, Clock::timeZone());
        // `isValid` alone is not enough: Qt may move a skipped time to an existing one and call
        // the result valid. Comparing with the candidate catches that shift.
        if (t.isValid() && t.time() == candidate)
            return t.toUTC();
    }
    return QDateTime(day, wanted, Clock::timeZone()).toUTC();
}

namespace {

// `days` counts from today and may be negative: -8 puts the hearing eight days back.
Hearing hearing(int days, int hour, int minute, const QString &room, const QString &kind, bool postponed)
{
    Hearing h = Hearing::create(at(days, hour, minute), true);
    h.room = room;
    h.kind = kind;
    h.postponed = postponed;
    return h;
}

// Starts from a blank case and sets only these fields; the rest keep what `blank` gave them.
CourtCase sample(const QString &number, const QString &court, const QString &title, const QString &judge,
                 const QString &plaintiff, const QString &defendant, const QString &others,
                 QList<Hearing> hearings)
{
    CourtCase c = CourtCase::blank();
    c.number = number;
    c.court = court;
    c.title = title;
    c.judge = judge;
    c.plaintiff = plaintiff;
    c.defendant = defendant;
    c.others = others;
    c.hearings = std::move(hearings);
    return c;
}

} // namespace

// The entries differ in what they leave out: the second has no room, the third no defendant, the
// fifth no judge, and the fourth is in Armenian. Their hearings run from eight days ago, marked
// postponed, through today to 36 days ahead.
QList<CourtCase> cases()
{
    return {
        sample(u"А40-151844/21"_s, u"Арбитражный суд города Москвы"_s,
               u"о привлечении Орлова И. П., Зайцевой М. А. к субсидиарной ответственности (банкротство ООО "
               u"«Северный терминал»)"_s,
               u"А. В. Кузнецова"_s, u"конкурсный управляющий Белов Д. С."_s, u"Орлов И. П., Зайцева М. А."_s,
               QString(),
               {hearing(-8, 10, 0, u"8059"_s, u"Определение"_s, true),
                hearing(0, 11, 30, u"8059"_s, u"Определение об отложении"_s, false)}),
        sample(u"2-1234/2026"_s, u"Мещанский районный суд г. Москвы"_s,
               u"о защите прав потребителей, взыскании неустойки и компенсации морального вреда"_s,
               u"Е. Н. Смирнова"_s, u"Васильев П. Г."_s, u"ООО «Горизонт-Трейд»"_s, u"ПАО «Банк Прогресс»"_s,
               {hearing(1, 10, 0, QString(), u"Определение"_s, false)}),
        sample(u"3/10-145/2026"_s, u"Тверской районный суд г. Москвы"_s,
               u"Жалоба в порядке ст. 125 УПК РФ на бездействие следователя"_s, u"О. Л. Фёдорова"_s,
               u"Никитин С. А."_s, QString(), QString(),
               {hearing(4, 14, 0, u"412"_s, u"Постановление"_s, false)}),
        sample(u"ՇԴ/1234/02/26"_s, u"Շիրակի մարզի ընդհանուր իրավասության դատարան"_s,
               u"պայմանագիրը անվավեր ճանաչելու պահանջի մասին"_s, u"Ա. Պետրոսյան"_s, u"Արամ Հովհաննիսյան"_s,
               u"«Շիրակ Տեքս» ՍՊԸ"_s, QString(), {hearing(29, 11, 30, u"3"_s, u"Որոշում"_s, false)}),
        sample(u"А40-55555/2026"_s, u"Девятый арбитражный апелляционный суд"_s,
               u"о взыскании задолженности по договору поставки"_s, QString(), u"ООО «Стройснаб»"_s,
               u"АО «Металлпром»"_s, QString(), {hearing(36, 12, 15, u"7012"_s, u"Извещение"_s, false)}),
    };
}

QString actText()
{
    // Converts to the clock's zone before formatting, because `at` returns UTC. In a zone three
    // hours ahead, midnight on the 22nd is 21:00 UTC on the 21st and would print as the day
    // before.
    const auto day = [](const QDateTime &instant) {
        return instant.toTimeZone(Clock::timeZone()).toString(u"dd.MM.yyyy"_s);
    };
    // The case number here begins with that of the first sample case, so change the two together.
    // Of the new hearing only the date is computed, 21 days ahead; its time and room are fixed
    // text, and the midnight passed to `at` is not printed.
    return u"АРБИТРАЖНЫЙ СУД ГОРОДА МОСКВЫ\nОПРЕДЕЛЕНИЕ об отложении судебного разбирательства\n"
           u"г. Москва Дело № А40-151844/21-123-456 Б\n"_s +
           day(Clock::now()) +
           u"\nАрбитражный суд города Москвы в составе судьи Кузнецовой А. В., рассмотрев в рамках дела о "
           u"несостоятельности (банкротстве) ООО «Северный терминал» (ОГРН 1157746123456) заявление "
           u"конкурсного управляющего Белова Д. С. о привлечении Орлова И. П., Зайцевой М. А., Гусева К. Н. "
           u"к "
           u"субсидиарной ответственности по обязательствам должника, при участии: согласно протоколу,"
           u"\nОПРЕДЕЛИЛ:\nОтложить судебное заседание на "_s +
           day(at(21, 0, 0)) + u" на 15 час. 00 мин. в зале № 8059.\nСудья А. В. Кузнецова"_s;
}

} // namespace DemoSamples
