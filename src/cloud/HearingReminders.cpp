#include "HearingReminders.h"

#include "L10n.h"
#include "UuidText.h"

#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>

#include <algorithm>
#include <map>
#include <memory>
#include <optional>

using namespace Qt::Literals::StringLiterals;

namespace {

// The title's date, in the interface language and the user's zone. Formatters are costly to build; each
// thread keeps one per language.
QString formatDate(const QDateTime &instant, Lang lang, const QTimeZone &zone)
{
    thread_local std::map<int, std::unique_ptr<icu::SimpleDateFormat>> cache;
    auto &slot = cache[static_cast<int>(lang)];
    if (!slot) {
        UErrorCode status = U_ZERO_ERROR;
        const icu::Locale locale(Langs::localeIdentifier(lang).toUtf8().constData());
        auto f = std::make_unique<icu::SimpleDateFormat>(icu::UnicodeString(u"d MMM, HH:mm"), locale, status);
        if (U_FAILURE(status))
            return Langs::locale(lang).toString(instant.toTimeZone(zone), u"d MMM, HH:mm"_s);
        slot = std::move(f);
    }
    slot->adoptTimeZone(icu::TimeZone::createTimeZone(icu::UnicodeString::fromUTF8(zone.id().constData())));
    icu::UnicodeString out;
    slot->format(static_cast<UDate>(instant.toMSecsSinceEpoch()), out);
    return QString(reinterpret_cast<const QChar *>(out.getBuffer()), out.length());
}

} // namespace

namespace HearingReminders {

QString prefix()
{
    return u"hearing-"_s;
}

QString identifier(const QUuid &hearing, Kind kind)
{
    return prefix() + UuidText::toString(hearing) + (kind == Kind::eve ? u"-eve"_s : u"-soon"_s);
}

QDateTime atWallClock(QDate day, QTime time, const QTimeZone &zone)
{
    const QDateTime asUtc(day, time, Qt::UTC);
    // The offsets a day either side are the ones in force before and after any clock change near this time.
    const int before = zone.offsetFromUtc(asUtc.addDays(-1));
    const int after = zone.offsetFromUtc(asUtc.addDays(1));
    std::optional<QDateTime> first;
    for (const int offset : {before, after}) {
        const QDateTime candidate = asUtc.addSecs(-offset);
        const QDateTime local = candidate.toTimeZone(zone);
        if (local.date() == day && local.time() == time && (!first || candidate < *first))
            first = candidate;
    }
    if (first)
        return first->toTimeZone(zone);
    // Skipped by the clock: the change itself is the first existing moment after the wanted time.
    const QTimeZone::OffsetData change = zone.nextTransition(asUtc.addSecs(-after));
    if (change.atUtc.isValid())
        return change.atUtc.toTimeZone(zone);
    return asUtc.addSecs(-before).toTimeZone(zone);
}

QDateTime eveTime(const Hearing &h, const QTimeZone &zone)
{
    return atWallClock(h.day(zone).addDays(-1), QTime(18, 0), zone);
}

QDateTime soonTime(const Hearing &h, const QTimeZone &zone)
{
    if (h.hasTime)
        return h.date.addSecs(-soonBeforeSecs);
    return atWallClock(h.day(zone), QTime(9, 0), zone);
}

QString title(Kind kind, const Hearing &h, Lang lang, const QTimeZone &zone)
{
    QString text = L10n::text(kind == Kind::eve ? u"n.tomorrow"_s : u"n.soon"_s, lang);
    if (h.hasTime)
        text += u" · "_s + formatDate(h.date, lang, zone);
    return text;
}

QString body(const CourtCase &c, const Hearing &h, Lang lang)
{
    QStringList lines;
    if (!c.number.isEmpty())
        lines.append(c.number);
    if (!c.title.isEmpty())
        lines.append(c.title);
    if (!h.room.isEmpty())
        lines.append(Hearing::roomLine(h.room, L10n::text(u"room"_s, lang)));
    return lines.join(u'\n');
}

QList<ReminderRequest> requests(const QList<CourtCase> &cases, const QDateTime &now, const QTimeZone &zone,
                                Lang lang)
{
    // The cap must not cost a near hearing its reminder because far ones came earlier in the lists: hearings
    // are taken nearest first (list order among equal times), each with its evening and then its soon
    // reminder. Both reminders lie before the hearing, except the 09:00 one of a hearing without a time of
    // day, which is stored at the midnight of its day in some zone: anything more than two days past can have
    // none left.
    const qint64 earliest = now.toMSecsSinceEpoch() - 2 * 86400 * 1000LL;
    struct Coming
    {
        qint64 at;
        const CourtCase *c;
        const Hearing *h;
    };
    std::vector<Coming> coming;
    for (const CourtCase &c : cases) {
        if (c.archived)
            continue;
        for (const Hearing &h : c.hearings) {
            const qint64 at = h.date.toMSecsSinceEpoch();
            if (!h.postponed && at > earliest)
                coming.push_back({at, &c, &h});
        }
    }
    std::stable_sort(coming.begin(), coming.end(),
                     [](const Coming &a, const Coming &b) { return a.at < b.at; });

    // Each reminder is judged by its own time, not by the hearing's: a hearing without a time of day is
    // stored at midnight, and its 09:00 reminder is still to come after that midnight.
    QList<ReminderRequest> out;
    for (const Coming &x : coming) {
        for (const Kind kind : {Kind::eve, Kind::soon}) {
            const QDateTime fire = kind == Kind::eve ? eveTime(*x.h, zone) : soonTime(*x.h, zone);
            if (fire > now)
                out.append(
                    {identifier(x.h->id, kind), title(kind, *x.h, lang, zone), body(*x.c, *x.h, lang), fire});
            if (out.size() == maxPerPass)
                return out;
        }
    }
    return out;
}

} // namespace HearingReminders
