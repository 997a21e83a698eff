/*
 * Writes instants as text in a given language by letting ICU choose the locale's pattern for a
 * skeleton. The named helpers differ only in the skeleton they pass to format(), which takes a
 * formatter from a per-thread cache, sets its time zone and formats the instant. twelveHour()
 * inspects a cached formatter's pattern instead of formatting with it.
 */
#include "DateText.h"

#include "Clock.h"

#include <unicode/dtptngen.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>

#include <map>
#include <memory>

namespace {

icu::UnicodeString toIcu(const QString &s)
{
    // Both sides hold UTF-16, so the length is in code units and no conversion is needed.
    return icu::UnicodeString(reinterpret_cast<const char16_t *>(s.utf16()), static_cast<int32_t>(s.size()));
}

QString fromIcu(const icu::UnicodeString &s)
{
    return QString(reinterpret_cast<const QChar *>(s.getBuffer()), s.length());
}

// Formatters are costly to build; each thread keeps its own, keyed by language and skeleton.
icu::SimpleDateFormat *formatter(Lang lang, const QString &skeleton)
{
    // The cache owns the formatters: callers must not delete the returned pointer or hand it to
    // another thread, since format() changes its zone.
    thread_local std::map<std::pair<int, QString>, std::unique_ptr<icu::SimpleDateFormat>> cache;
    auto &slot = cache[{static_cast<int>(lang), skeleton}];
    // The slot is filled only after every ICU step has succeeded, so after a failure it stays null
    // and the next call tries again.
    if (!slot) {
        UErrorCode status = U_ZERO_ERROR;
        const icu::Locale locale(Langs::localeIdentifier(lang).toUtf8().constData());
        std::unique_ptr<icu::DateTimePatternGenerator> generator(
            icu::DateTimePatternGenerator::createInstance(locale, status));
        if (U_FAILURE(status))
            return nullptr;
        const icu::UnicodeString pattern = generator->getBestPattern(toIcu(skeleton), status);
        if (U_FAILURE(status))
            return nullptr;
        auto f = std::make_unique<icu::SimpleDateFormat>(pattern, locale, status);
        if (U_FAILURE(status))
            return nullptr;
        slot = std::move(f);
    }
    return slot.get();
}

} // namespace

namespace DateText {

QString format(const QDateTime &instant, const QString &skeleton, Lang lang)
{
    if (!instant.isValid())
        return {};
    icu::SimpleDateFormat *f = formatter(lang, skeleton);
    // Without a formatter the skeleton is ignored and Qt's own locale format is used.
    if (!f)
        return QLocale(Langs::localeIdentifier(lang)).toString(instant.toTimeZone(Clock::timeZone()));
    const QByteArray zoneId = Clock::timeZone().id();
    // Set on each call because a cached formatter would otherwise keep the zone of its last use;
    // ICU takes ownership of the new object.
    f->adoptTimeZone(icu::TimeZone::createTimeZone(icu::UnicodeString::fromUTF8(zoneId.constData())));
    icu::UnicodeString out;
    f->format(static_cast<UDate>(instant.toMSecsSinceEpoch()), out);
    return fromIcu(out);
}

bool twelveHour(Lang lang)
{
    // The hour the language's own time pattern uses: "h" or "K" count to 12, "H" and "k" to 24.
    const icu::SimpleDateFormat *f = formatter(lang, QStringLiteral("j"));
    if (!f)
        return lang == Lang::en;
    icu::UnicodeString pattern;
    f->toPattern(pattern);
    const QString p = fromIcu(pattern);
    return p.contains(u'h') || p.contains(u'K');
}

QString longDate(const QDateTime &instant, Lang lang)
{
    return format(instant, QStringLiteral("yMMMMd"), lang);
}

QString dayMonth(const QDateTime &instant, Lang lang)
{
    return format(instant, QStringLiteral("MMMMd"), lang);
}

QString weekdayDay(const QDateTime &instant, Lang lang)
{
    return format(instant, QStringLiteral("EEEEMMMMd"), lang);
}

QString time(const QDateTime &instant, Lang lang)
{
    // The j stands for the locale's preferred hour form, so one skeleton serves both 12- and
    // 24-hour languages.
    return format(instant, QStringLiteral("jm"), lang);
}

QString shortDateTime(const QDateTime &instant, Lang lang)
{
    return format(instant, QStringLiteral("yMMMdjm"), lang);
}

} // namespace DateText
