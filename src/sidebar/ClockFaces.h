#pragma once

#include "ClockTime.h"

#include <QDateTime>
#include <QPointF>
#include <QString>
#include <QTimeZone>

// What each face of the desk clock shows at a given time, apart from how it is painted.
namespace ClockFaces {

// The seven-segment display: hour tens and units, minute tens and units.
struct Retro
{
    int digits[4] = {0, 0, 0, 0};
    bool tensShown = true;    // 12-hour mode hides a leading zero; 24-hour mode shows "07"
    qreal colonOpacity = 1.0; // lit on even seconds, dim on odd ones
    QString marker;           // "AM", "PM" (the language's), or empty in 24-hour mode
};
Retro retro(const ClockTime &t, Lang lang = Langs::current());
// The language's marker of the morning or the afternoon.
QString marker(bool pm, Lang lang = Langs::current());

// The two flip cards: no seconds, no marker.
struct Flip
{
    QString hours;   // "9" in 12-hour mode, "09" in 24-hour mode, in the language's digits
    QString minutes; // always two digits
};
Flip flip(const ClockTime &t, Lang lang = Langs::current());

// The analog hands, each an angle in degrees clockwise from 12 o'clock.
struct Hands
{
    qreal hour = 0;
    qreal minute = 0;
    qreal second = 0;
};
Hands hands(const QDateTime &instant, const QTimeZone &zone);

// How long from `msecsSinceEpoch` until the next tick: the next whole second of the wall clock for a face
// that shows seconds, else the next whole minute; 1 ms after it, so the tick never lands just before.
int msecsToNextTick(qint64 msecsSinceEpoch, bool showsSeconds);

// The point at `degrees` clockwise from 12 o'clock, `distance` from `centre` (y grows downwards).
QPointF polar(const QPointF &centre, qreal degrees, qreal distance);

} // namespace ClockFaces
