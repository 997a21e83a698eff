// Dates, times of day, the act date, the next hearing, its room and the postponement test.
#include "CaseParser.h"

#include "Clock.h"

#include <QTimeZone>

#include <algorithm>
#include <memory>

#include <unicode/gregocal.h>
#include <unicode/timezone.h>
#include <unicode/unistr.h>

namespace CaseParser {

namespace {

// ---- Patterns ----

const QString kMonthsRu =
    uR"re((январ[яь]|феврал[яь]|марта?|апрел[яь]|ма[яй]|июн[яь]|июл[яь]|августа?|сентябр[яь]|октябр[яь]|ноябр[яь]|декабр[яь]))re"_qs;
const QString kMonthsHy =
    uR"re((հունվարի|փետրվարի|մարտի|ապրիլի|մայիսի|հունիսի|հուլիսի|օգոստոսի|սեպտեմբերի|հոկտեմբերի|նոյեմբերի|դեկտեմբերի))re"_qs;

// A quote and one space before the day belong to the match, so its start is where the date is written.
const QString kDateRu = uR"re([«"]?\s?(\d{1,2})\s?[»"]?\s+)re"_qs + kMonthsRu + uR"re(\s+(\d{4}))re"_qs;
const QString kDateNumeric = uR"re((?<![\d./\-])(\d{1,2})\.(\d{1,2})\.(\d{4}|\d{2})(?![\d/\-]))re"_qs;
const QString kDateHyYearFirst =
    uR"re((\d{4})\s*թ(?:վականի|\.)?\s*)re"_qs + kMonthsHy + uR"re(\s*(\d{1,2}))re"_qs;
const QString kDateHyDayFirst =
    uR"re([«"]?\s?(\d{1,2})\s?[»"]?\s*)re"_qs + kMonthsHy + uR"re(\s*(\d{4}))re"_qs;

// Times written after a date, most specific first; each must start right at the end of the date.
const QString kTimesAfter[] = {
    uR"re(^\s*(?:г(?:ода|\.)?)?\s*[,.]?\s*(?:в|на|с|к|до)?\s*(\d{1,2})\s*(?:час(?:ов|а)?|ч)(?![а-яё])\s*\.?\s*(?:(\d{1,2})\s*\.?\s*(?:мин(?:ут[аы]?)?|м)(?![а-яё])\.?)?)re"_qs,
    uR"re(^[^\d]{0,30}?(?:в|на|ժամը|время|начало)\s*(\d{1,2})\s*[:.\-։]\s*(\d{2})(?!\.\d)(?!\d))re"_qs,
    uR"re(^[^\d]{0,20}?(\d{1,2}):(\d{2})(?!\d))re"_qs,
    uR"re(^\s*(?:г(?:ода|\.)?)?\s*[,.]?\s*(\d{1,2})\s*[.:\-]\s*(\d{2})(?!\.\d)(?!\d))re"_qs,
    uR"re(^[^\d]{0,30}?ժամը\s*(\d{1,2})(?:[:։.](\d{2}))?)re"_qs,
};
// A time written right before a date ("в 10 час. 30 мин. 15 января").
const QString kTimeBefore =
    uR"re((\d{1,2})\s*(?:час(?:ов|а)?|ч)\.?\s*(\d{2})\s*(?:мин(?:ут[аы]?)?|м)\.?\s*,?\s*$)re"_qs;

const QString kHearingWords =
    uR"re((отлож\p{L}*|назнач\p{L}*|состо(?:ится|ятся)|продолж\p{L}*|перенес\p{L}*|рассмотр\p{L}*|заседани\p{L}*|слушани\p{L}*|разбирательств\p{L}*|вызва\p{L}*|явк\p{L}*|явиться|перерыв\p{L}*|ընդմիջ\p{L}*|նիստ\p{L}*|նշանակ\p{L}*|հետաձգ\p{L}*|կկայանա|կայան\p{L}*|քննությ\p{L}*))re"_qs;
const QString kDeadlineBefore = uR"re((?:\bдо|не\s+позднее|\bпо|\bот|срок\p{L}*|մինչև)\s*[«"]?\s*$)re"_qs;
// Words right before the act's own date in its heading: "ОПРЕДЕЛЕНИЕ от", "ВЕРХОВНЫЙ СУД ... от", or the kind
// written in small letters with the court between ("Определение Арбитражного суда ... округа от"). A quoted
// ruling is written "определением ... от" or "на определение ... от" and so never matches.
const QString kHeadingBefore =
    uR"re((?:^\s*|(?<!\p{L})[А-ЯЁ]{2,}\s+|(?<!\p{L})(?:Определение|Решение|Постановление|Приговор)(?!\p{L})[^.;!?:]{0,160}?\s)от\s*$)re"_qs;
// A place and the date after it on the heading's line: "г. Кедровск 15 января 2024 года".
const QString kPlaceBefore =
    uR"re((?:^|\s)(?:г\.|город|гор\.|с\.|пос\.|пгт|ք\.)\s*\p{Lu}[\p{L}\-]+(?:\s+\p{Lu}[\p{L}\-]+){0,2}\s*,?\s*$)re"_qs;
// Where the court starts speaking after the heading.
const QString kNarrativeStart =
    uR"re((?<!\p{L})(?:рассмотрев|рассмотрел\p{L}*|в\s+составе|в\s+лице|установил|ознакомившись|изучив)(?!\p{L}))re"_qs;
// The days the full text was made and the operative part announced, printed apart from the act's date.
const QString kMadeTail = uR"re((?:\s+в\s+(?:полном|окончательной)\s+\p{L}+)?\s*$)re"_qs;
const QString kMadeInFull = u"изготовлен\\p{L}*"_qs + kMadeTail;
const QString kAnnounced = u"объявлен\\p{L}*"_qs + kMadeTail;
// "отложить ... до DATE" sets a hearing, not a deadline; so does a break ("перерыв до DATE": the sitting
// goes on that day).
const QString kPostponedTo = uR"re((?:отлож\p{L}*|перерыв\p{L}*|ընդմիջ\p{L}*)\s[^.;]{0,80}$)re"_qs;
const QString kBirthAfter = uR"re(^\s*(?:г(?:ода|\.)?)?\s*(?:рождени|г\.\s?р\.)|ծնված)re"_qs;
const QString kOperativeCaps = uR"re((?:ОПРЕДЕЛИЛ|ПОСТАНОВИЛ|РЕШИЛ|ПРИГОВОРИЛ|ՈՐՈՇԵՑ|ՎՃՌԵՑ))re"_qs;
// "определил (протокольное определение):" is an operative part too; a panel writes "определила".
const QString kOperative =
    uR"re((?:определил|постановил|решил)[аи]?\s*(?:\([^()]{0,40}\)\s*)?[:։՝]|(?:որոշեց|վճռեց)\s*[:։՝])re"_qs;
// This act's own postponing words: its subject in the heading, or an order in its operative part.
const QString kPostponingSubject =
    uR"re(^\s*(?:об\s+отложении|հետաձգելու\s+մասին|[^.]{0,60}հետաձգելու\s+մասին))re"_qs;
const QString kPostponingOrder =
    uR"re((?<!\p{L})(?:отложить|отложено|отложен|откладывается|հետաձգել|հետաձգվում)(?!\p{L}))re"_qs;
const QString kActKindWord =
    uR"re((?<!\p{L})(?:ОПРЕДЕЛЕНИЕ|ПОСТАНОВЛЕНИЕ|ՈՐՈՇՈՒՄ|Определение|Постановление|Որոշում)(?!\p{L}))re"_qs;
constexpr qsizetype kOperativeReach = 600;
const QString kFinalKind =
    uR"re(^(?:(?:\p{L}+\s+)?(?:[Рр]ешение|[Пп]риговор|Վճիռ|Դատավճիռ)|(?:Апелляционное|Кассационное)\s+определение))re"_qs;
const QString kStayOrder = uR"re((?<!\p{L})(?:приостановить|կասեցնել|կասեցվում)\p{L}*)re"_qs;

const QString kRoomRu =
    uR"re((?:зал\p{L}*|кабинет\p{L}*|каб\.|аудитори\p{L}*)\s*(?:судебн\p{L}*\s+)?(?:заседани\p{L}*\s+)?(?:№|N|No\.?|номер)?\s*(\d{1,4}[А-Яа-яA-Za-z]?)(?!\d)(\s*\(\s*каб(?:инет)?\.?\s*№?\s*\d{1,4}\s*\))?)re"_qs;
// The number before the word too: "թիվ 8 դահլիճում", "N 8 նիստերի դահլիճ".
const QString kRoomHy =
    uR"re((?:դահլիճ|սենյակ)\p{L}*\s*(?:№|N|թիվ)?\s*(\d{1,4})|(?:№|N|թիվ)\s*(\d{1,4})(?:-րդ)?\s+(?:դատական\s+)?(?:նիստերի\s+)?(?:դահլիճ|սենյակ))re"_qs;

// Where the clause of a date starts: after a sentence's end, a semicolon, a colon or an opening parenthesis.
const QString kClauseBreak = uR"re((?:[.!?]\s+(?=\p{Lu}|\d{1,2}\.\s)|[;:(]\s*|[։]\s*))re"_qs;
constexpr qsizetype kClauseReach = 400;
// The court that holds a sitting: the one that hears the case ("назначено к рассмотрению Энским городским
// судом"), in which it is heard ("в Лесном районном суде") or in whose proceedings it is ("в производстве
// Заречного районного суда"); a court named as the author of an act under appeal ("на определение ... суда
// от") holds nothing. With its town or region.
const QString kCourtInClause =
    uR"re((?<![\p{L}\-])(?:[А-ЯЁ][а-яё\-]+(?:ым|им)\s+(?:[а-яё\-]+(?:ым|им)\s+){0,3}[Сс]удом|(?<!\p{L})[Вв]о?\s+[А-ЯЁ][а-яё\-]+(?:ом|ем)\s+(?:[а-яё\-]+(?:ом|ем)\s+){0,3}[Сс]уде|производстве\s+[А-ЯЁ][а-яё\-]+(?:ого|его)\s+(?:[а-яё\-]+(?:ого|его)\s+){0,3}[Сс]уда)(?!\p{L})(?:\s+(?:г\.|города)\s*[А-ЯЁ][\p{L}\-]+|\s+[А-ЯЁ][\p{L}\-]+\s+(?:области|края|округа|[Рр]еспублики))?)re"_qs;
// A sitting of this act's own case: the words that open an order to hold one, at the start of its clause.
const QString kOrderOpens =
    uR"re(^\s*(?:\d{1,2}\.\s*)?(?:назначить|отложить|продолжить|перенести|вызвать|նշանակել|հետաձգել)(?!\p{L}))re"_qs;

// A sitting the act calls off: the order that follows the date in its own clause ("судебное заседание,
// назначенное на 12 мая, отменить", "... снять с рассмотрения", "նիստը հանել քննությունից").
const QString kCalledOff =
    uR"re(^[^.;!?։]{0,120}?(?<!\p{L})(?:отмен\p{L}*|снят\p{L}*\s+с\s+(?:рассмотрения|расписания|слушания)|չեղարկ\p{L}*|հան\p{L}*\s+(?:քննությունից|ժամանակացույցից|օրակարգից))(?!\p{L}))re"_qs;

// ---- Numbers ----

// A decimal number of ASCII digits; anything else (also digits of other scripts) reads as 0.
int number(QStringView digits)
{
    if (digits.isEmpty() || digits.size() > 9)
        return 0;
    int value = 0;
    for (const QChar c : digits) {
        if (c < u'0' || c > u'9')
            return 0;
        value = value * 10 + (c.unicode() - u'0');
    }
    return value;
}

int groupNumber(const QString &text, const RegexMatch &m, int group)
{
    return number(grp(text, m, group));
}

// ---- The parser's calendar ----

// Gregorian, lenient (31.02 carries into March), in the user's time zone as it was when first needed. A wall
// time in a spring-forward gap becomes the next existing time; a repeated autumn time takes its first
// instant.
struct ParserCalendar
{
    std::unique_ptr<icu::Calendar> prototype;
    QTimeZone zone;
};

icu::TimeZone *icuZone(const QTimeZone &zone)
{
    QString id = QString::fromUtf8(zone.id());
    // Fixed-offset zones are named "UTC+03:00" here and "GMT+03:00" in ICU.
    if (id.startsWith(u"UTC+"_qs) || id.startsWith(u"UTC-"_qs))
        id.replace(0, 3, u"GMT"_qs);
    if (!id.isEmpty()) {
        icu::TimeZone *tz = icu::TimeZone::createTimeZone(
            icu::UnicodeString(reinterpret_cast<const char16_t *>(id.constData()), int32_t(id.size())));
        if (tz && *tz != icu::TimeZone::getUnknown())
            return tz;
        delete tz;
    }
    return icu::TimeZone::createDefault();
}

const ParserCalendar &parserCalendar()
{
    static const ParserCalendar shared = [] {
        ParserCalendar c;
        c.zone = Clock::timeZone();
        UErrorCode status = U_ZERO_ERROR;
        auto cal = std::make_unique<icu::GregorianCalendar>(icuZone(c.zone), status);
        if (U_FAILURE(status))
            qFatal("The parser's calendar cannot be created");
        cal->setLenient(true);
        cal->setSkippedWallTimeOption(UCAL_WALLTIME_NEXT_VALID);
        cal->setRepeatedWallTimeOption(UCAL_WALLTIME_FIRST);
        c.prototype = std::move(cal);
        if (!c.zone.isValid())
            c.zone = QTimeZone::systemTimeZone();
        return c;
    }();
    return shared;
}

// One call's own copy: a calendar is not safe to share between threads while its fields are set.
class DayMaker
{
public:
    DayMaker() : m_cal(parserCalendar().prototype->clone()), m_zone(parserCalendar().zone) {}

    // That wall time of that day, or nothing when the calendar cannot form it.
    std::optional<QDateTime> at(int year, int month, int day, int hour = 0, int minute = 0)
    {
        m_cal->clear();
        m_cal->set(year, month - 1, day, hour, minute, 0);
        UErrorCode status = U_ZERO_ERROR;
        const UDate t = m_cal->getTime(status);
        if (U_FAILURE(status))
            return std::nullopt;
        return QDateTime::fromMSecsSinceEpoch(qint64(t), m_zone);
    }

    // Same calendar day at another time of day.
    std::optional<QDateTime> sameDayAt(const QDateTime &instant, int hour, int minute)
    {
        UErrorCode status = U_ZERO_ERROR;
        m_cal->clear();
        m_cal->setTime(UDate(instant.toMSecsSinceEpoch()), status);
        const int year = m_cal->get(UCAL_EXTENDED_YEAR, status);
        const int month = m_cal->get(UCAL_MONTH, status) + 1;
        const int day = m_cal->get(UCAL_DATE, status);
        if (U_FAILURE(status))
            return std::nullopt;
        return at(year, month, day, hour, minute);
    }

    std::optional<QDateTime> startOfDay(const QDateTime &instant) { return sameDayAt(instant, 0, 0); }

private:
    std::unique_ptr<icu::Calendar> m_cal;
    QTimeZone m_zone;
};

// ---- Dates ----

struct RawDate
{
    qsizetype pos;
    qsizetype end;
    int year;
    int month;
    int day;
};

void collect(QList<RawDate> &out, const QString &flat, const QString &pattern, int dayGroup, int monthGroup,
             int yearGroup, bool monthByName, bool twoDigitYears)
{
    for (const RegexMatch &m : all(flat, pattern, true)) {
        const int day = groupNumber(flat, m, dayGroup);
        const int month = monthByName ? monthNum(grp(flat, m, monthGroup)) : groupNumber(flat, m, monthGroup);
        int year = groupNumber(flat, m, yearGroup);
        if (twoDigitYears && year <= 99)
            year += 2000;
        out.append(RawDate{m.location(), m.end(), year, month, day});
    }
}

// Start of the clause that holds pos: at most kClauseReach back, and never before floor.
qsizetype clauseStart(const QString &flat, qsizetype pos, qsizetype floor = 0)
{
    const qsizetype from = std::max(floor, pos - kClauseReach);
    qsizetype start = from;
    for (const RegexMatch &m : all(flat, kClauseBreak, false, from, pos))
        start = m.end();
    return start;
}

// The capitalised words of a court's name without their case endings: "Энским городским судом г. Кедровска"
// and "Энский городской суд г. Кедровска" give the same set.
QSet<QString> courtStems(const QString &name)
{
    QSet<QString> stems;
    for (const QString &word : name.split(u' ', Qt::SkipEmptyParts)) {
        if (word.size() < 2 || !word.front().isUpper() || word.toLower().startsWith(u"суд"_qs))
            continue;
        stems.insert(replaceAll(word.toLower(),
                                u"(?:ого|его|ому|ему|ым|им|ом|ем|ый|ий|ой|ая|ую|ых|их|[аеиоуыюя])$"_qs,
                                QString()));
    }
    return stems;
}

// Whether the clause of a date speaks of another case (its number differs from the act's) or of a sitting of
// another court (a court whose name is not this act's): such a sitting is never this act's next one.
bool foreignSitting(const QString &flat, qsizetype pos, const ParsedAct &act)
{
    const QString clause = flat.mid(clauseStart(flat, pos), pos - clauseStart(flat, pos));
    if (!act.number.isEmpty()) {
        const QString other = caseNumber(clause);
        if (!other.isEmpty() && normNumber(other) != normNumber(act.number))
            return true;
    }
    const QSet<QString> own = courtStems(act.court);
    for (const RegexMatch &m : all(clause, kCourtInClause)) {
        const QSet<QString> named = courtStems(grp(clause, m, 0));
        if (!own.contains(named))
            return true;
    }
    return false;
}

// The word that opens the operative part, where the court states what happens next: the last one in
// capitals, else the last one written small with its colon.
std::optional<RegexMatch> operativePart(const QString &flat)
{
    if (auto m = last(flat, kOperativeCaps, false))
        return m;
    return last(flat, kOperative, true);
}

} // namespace

int monthNum(const QString &word)
{
    static const QHash<QString, int> russian = {
        {u"янв"_qs, 1},  {u"фев"_qs, 2},  {u"мар"_qs, 3},  {u"апр"_qs, 4}, {u"мая"_qs, 5},
        {u"май"_qs, 5},  {u"июн"_qs, 6},  {u"июл"_qs, 7},  {u"авг"_qs, 8}, {u"сен"_qs, 9},
        {u"окт"_qs, 10}, {u"ноя"_qs, 11}, {u"дек"_qs, 12},
    };
    static const QList<std::pair<QString, int>> armenian = {
        {u"հունվ"_qs, 1}, {u"փետր"_qs, 2},  {u"մարտ"_qs, 3},  {u"ապրի"_qs, 4},
        {u"մայի"_qs, 5},  {u"հունի"_qs, 6}, {u"հուլի"_qs, 7}, {u"օգոս"_qs, 8},
        {u"սեպտ"_qs, 9},  {u"հոկտ"_qs, 10}, {u"նոյե"_qs, 11}, {u"դեկտ"_qs, 12},
    };
    const QString w = word.toLower();
    const auto ru = russian.constFind(w.left(3));
    if (ru != russian.cend())
        return ru.value();
    for (const auto &[key, value] : armenian) {
        if (w.startsWith(key))
            return value;
    }
    return 0;
}

std::optional<QTime> time(qsizetype after, qsizetype before, const QString &text)
{
    const auto valid = [](int hour, int minute) { return hour <= 23 && minute <= 59; };
    for (const QString &pattern : kTimesAfter) {
        const auto m = first(text, pattern, true, after, after + 90);
        if (!m)
            continue;
        const int hour = groupNumber(text, *m, 1);
        const int minute = m->range(2).isValid() ? groupNumber(text, *m, 2) : 0;
        if (valid(hour, minute))
            return QTime(hour, minute);
    }
    if (const auto m = first(text, kTimeBefore, true, before - 45, before)) {
        const int hour = groupNumber(text, *m, 1);
        const int minute = groupNumber(text, *m, 2);
        if (valid(hour, minute))
            return QTime(hour, minute);
    }
    return std::nullopt;
}

QList<FoundDate> findDates(const QString &flat)
{
    QList<RawDate> raw;
    collect(raw, flat, kDateRu, 1, 2, 3, true, false);
    collect(raw, flat, kDateNumeric, 1, 2, 3, false, true);
    collect(raw, flat, kDateHyYearFirst, 3, 2, 1, true, false);
    collect(raw, flat, kDateHyDayFirst, 1, 2, 3, true, false);

    DayMaker days;
    QList<FoundDate> found;
    for (const RawDate &r : std::as_const(raw)) {
        if (r.day < 1 || r.day > 31 || r.month < 1 || r.month > 12 || r.year < 1990 || r.year > 2100)
            continue;
        const auto date = days.at(r.year, r.month, r.day);
        if (!date)
            continue;
        found.append(FoundDate{r.pos, r.end, *date, false});
    }
    std::stable_sort(found.begin(), found.end(),
                     [](const FoundDate &a, const FoundDate &b) { return a.pos < b.pos; });

    // Sorted by start, a date overlaps a kept one exactly when it starts before the furthest kept end.
    QList<FoundDate> kept;
    qsizetype keptEnd = -1;
    for (const FoundDate &d : std::as_const(found)) {
        if (d.pos < keptEnd)
            continue;
        kept.append(d);
        keptEnd = std::max(keptEnd, d.end);
    }

    for (FoundDate &d : kept) {
        const auto t = time(d.end, d.pos, flat);
        if (!t)
            continue;
        if (const auto timed = days.sameDayAt(d.date, t->hour(), t->minute())) {
            d.date = *timed;
            d.hasTime = true;
        }
    }
    return kept;
}

bool excluded(const QString &text, const FoundDate &date)
{
    if (matches(text, kDeadlineBefore, true, date.pos - 18, date.pos) &&
        !matches(text, kPostponedTo, true, date.pos - 100, date.pos))
        return true;
    return matches(text, kBirthAfter, true, date.end, date.end + 25);
}

QString room(const QString &text, qsizetype around)
{
    const qsizetype from = around - 160;
    const qsizetype to = around + 260;
    if (const auto m = first(text, kRoomRu, true, from, to)) {
        const QString r = grp(text, *m, 1) + grp(text, *m, 2);
        qsizetype b = 0;
        qsizetype e = r.size();
        while (b < e && (r.at(b) == u' ' || r.at(b) == u'\t'))
            ++b;
        while (e > b && (r.at(e - 1) == u' ' || r.at(e - 1) == u'\t'))
            --e;
        return r.mid(b, e - b);
    }
    if (const auto m = first(text, kRoomHy, true, from, to))
        return grp(text, *m, 1) + grp(text, *m, 2);
    return {};
}

bool isPostponement(const QString &flat)
{
    if (flat.isEmpty())
        return false;
    // A ruling about postponing says so right after its kind; a quoted earlier postponement or a party's
    // request does not count, only the operative part's own order.
    if (const auto kind = first(flat, kActKindWord, false, 0, std::min<qsizetype>(flat.size(), 3000))) {
        if (matches(flat, kPostponingSubject, true, kind->end(), kind->end() + 120))
            return true;
    }
    const auto op = operativePart(flat);
    return op && matches(flat, kPostponingOrder, true, op->end(), op->end() + kOperativeReach);
}

void hearing(const QString &flat, ParsedAct &result)
{
    const QList<FoundDate> dates = findDates(flat);
    if (dates.isEmpty())
        return;

    DayMaker days;
    // Whether each date is a deadline or a birth date; asked for more than once per date.
    QList<int> excludedCache(dates.size(), -1);
    const auto isExcluded = [&](qsizetype i) {
        if (excludedCache[i] < 0)
            excludedCache[i] = excluded(flat, dates.at(i)) ? 1 : 0;
        return excludedCache[i] == 1;
    };

    // The act's own date, in this order: the date of its heading ("ОПРЕДЕЛЕНИЕ от DATE", "г. Кедровск DATE"),
    // the day its full text was made (which the law counts as the act's date), the first early date that is
    // neither a deadline, a birth date, a timed hearing announced just before it nor such a day, the day its
    // operative part was announced. The heading ends where the court starts speaking.
    const qsizetype limit = std::min<qsizetype>(flat.size(), 1800);
    qsizetype headEnd = limit;
    if (const auto m = first(flat, kNarrativeStart, true, 0, limit))
        headEnd = m->location();
    std::optional<qsizetype> actIndex;
    const auto firstWhere = [&](qsizetype end, const auto &accept) {
        for (qsizetype i = 0; i < dates.size() && !actIndex; ++i) {
            if (dates.at(i).pos >= end)
                break;
            if (accept(i, dates.at(i)))
                actIndex = i;
        }
    };
    firstWhere(headEnd, [&](qsizetype, const FoundDate &d) {
        return matches(flat, kHeadingBefore, false, d.pos - 220, d.pos) ||
               matches(flat, kPlaceBefore, false, d.pos - 60, d.pos);
    });
    firstWhere(headEnd, [&](qsizetype, const FoundDate &d) {
        return matches(flat, kMadeInFull, true, d.pos - 60, d.pos);
    });
    firstWhere(limit, [&](qsizetype i, const FoundDate &d) {
        const bool announced = d.hasTime && matches(flat, kHearingWords, true, d.pos - 120, d.pos);
        const bool made = matches(flat, kMadeInFull, true, d.pos - 60, d.pos) ||
                          matches(flat, kAnnounced, true, d.pos - 60, d.pos);
        return !announced && !made && !isExcluded(i);
    });
    firstWhere(limit, [&](qsizetype, const FoundDate &d) {
        return matches(flat, kAnnounced, true, d.pos - 60, d.pos);
    });
    std::optional<QDateTime> actDay;
    if (actIndex)
        actDay = days.startOfDay(dates.at(*actIndex).date);
    result.actDate = actDay;

    // The operative part, where the court states what happens next.
    qsizetype opPos = 0;
    if (const auto m = operativePart(flat))
        opPos = m->location();

    const auto candidates = [&](qsizetype from) {
        QList<qsizetype> list;
        for (qsizetype i = 0; i < dates.size(); ++i) {
            const FoundDate &d = dates.at(i);
            if (d.pos < from)
                continue;
            if (actIndex && d.pos == dates.at(*actIndex).pos)
                continue;
            if (isExcluded(i))
                continue;
            // The day the full text was made or the operative part announced is never a sitting to come.
            if (matches(flat, kMadeInFull, true, d.pos - 60, d.pos) ||
                matches(flat, kAnnounced, true, d.pos - 60, d.pos))
                continue;
            if (actDay) {
                const auto day = days.startOfDay(d.date);
                if (!day || !(*day > *actDay))
                    continue;
            }
            // An order in the operative part may name the parties at length before the date ("1. Назначить
            // судебное заседание по делу в отношении ... на 10 марта").
            const bool ordered = opPos > 0 && d.pos > opPos &&
                                 matches(flat, kOrderOpens, true, clauseStart(flat, d.pos, opPos), d.pos);
            if ((ordered || matches(flat, kHearingWords, true, d.pos - 220, d.pos)) &&
                !foreignSitting(flat, d.pos, result) && !matches(flat, kCalledOff, true, d.end, d.end + 200))
                list.append(i);
        }
        return list;
    };

    QList<qsizetype> list = candidates(opPos);
    // A date in the reasons of an act that ends the matter (a decision, a verdict, an appeal's ruling) or
    // stays it is a sitting already held or another court's: only its operative part could set a next one.
    const bool final = opPos > 0 && (matches(result.actType, kFinalKind) ||
                                     matches(flat, kStayOrder, true, opPos, opPos + kOperativeReach));
    if (list.isEmpty() && !final)
        list = candidates(0);
    if (list.isEmpty() && !actDay) {
        for (qsizetype i = 0; i < dates.size(); ++i) {
            if (dates.at(i).hasTime && !foreignSitting(flat, dates.at(i).pos, result) &&
                !matches(flat, kCalledOff, true, dates.at(i).end, dates.at(i).end + 200))
                list.append(i);
        }
    }
    if (list.isEmpty())
        return;

    // A record of a sitting tells its events in order: the last break or postponement is the next sitting.
    if (matches(result.actType, u"^(?:Протокол\\s|Դատական\\s+նիստի\\s+արձանագրություն)"_qs) &&
        list.size() > 1) {
        qsizetype lastTimed = list.last();
        for (const qsizetype i : std::as_const(list)) {
            if (dates.at(i).hasTime)
                lastTimed = i;
        }
        list = {lastTimed};
    }
    // An untimed date is often repeated with its time shortly after.
    const FoundDate *pick = &dates.at(list.first());
    if (!pick->hasTime) {
        const qsizetype reach = pick->pos + 300;
        for (const qsizetype i : std::as_const(list)) {
            const FoundDate &d = dates.at(i);
            if (d.hasTime && d.pos < reach) {
                pick = &d;
                break;
            }
        }
    }
    result.hearing = pick->date;
    result.hearingHasTime = pick->hasTime;
    result.room = room(flat, pick->pos);
}

} // namespace CaseParser
