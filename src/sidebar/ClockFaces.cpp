/*
 * Works out what the clock faces show: digits and texts from a ClockTime, hand angles from an
 * instant in a zone. It also gives the delay to the next tick and the points of the dial, and
 * keeps no state between calls.
 */
#include "ClockFaces.h"

#include "Numerals.h"

#include <QtMath>

using namespace Qt::Literals::StringLiterals;

namespace ClockFaces {

QString marker(bool pm, Lang lang)
{
    if (lang == Lang::en)
        return pm ? u"PM"_s : u"AM"_s;
    const QLocale locale = Langs::locale(lang);
    return pm ? locale.pmText() : locale.amText();
}

Retro retro(const ClockTime &t, Lang lang)
{
    Retro r;
    r.digits[0] = t.h / 10;
    r.digits[1] = t.h % 10;
    r.digits[2] = t.m / 10;
    r.digits[3] = t.m % 10;
    // At 9 o'clock in 12-hour mode digits[0] still holds 0, so a painter has to look at this flag
    // first.
    r.tensShown = !(t.twelveHour() && t.h < 10);
    r.colonOpacity = t.s % 2 == 0 ? 1.0 : 0.15;
    if (t.pm)
        r.marker = marker(*t.pm, lang);
    return r;
}

Flip flip(const ClockTime &t, Lang lang)
{
    Flip f;
    f.hours =
        Numerals::digits(t.twelveHour() ? QString::number(t.h) : u"%1"_s.arg(t.h, 2, 10, QChar(u'0')), lang);
    f.minutes = Numerals::digits(u"%1"_s.arg(t.m, 2, 10, QChar(u'0')), lang);
    return f;
}

Hands hands(const QDateTime &instant, const QTimeZone &zone)
{
    const QTime time = instant.isValid() ? instant.toTimeZone(zone).time() : QTime(0, 0);
    const qreal s = time.isValid() ? time.second() : 0;
    const qreal minutes = (time.isValid() ? time.minute() : 0) + s / 60.0;
    const qreal hour = time.isValid() ? time.hour() % 12 : 0;
    Hands h;
    // At 3:30:00 this is (3 + 0.5) / 12 * 360 = 105 degrees, so the hand moves on between the
    // hours.
    h.hour = (hour + minutes / 60.0) / 12.0 * 360.0;
    h.minute = minutes / 60.0 * 360.0;
    h.second = s / 60.0 * 360.0;
    return h;
}

int msecsToNextTick(qint64 msecsSinceEpoch, bool showsSeconds)
{
    const qint64 period = showsSeconds ? 1000 : 60 * 1000;
    // The second remainder keeps the result from going negative before 1970: -250 with a period of
    // 1000 gives 750, and so a wait of 251.
    const qint64 into = ((msecsSinceEpoch % period) + period) % period;
    return int(period - into) + 1;
}

QPointF polar(const QPointF &centre, qreal degrees, qreal distance)
{
    const qreal a = qDegreesToRadians(degrees);
    return {centre.x() + qSin(a) * distance, centre.y() - qCos(a) * distance};
}

} // namespace ClockFaces
