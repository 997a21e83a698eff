#pragma once

#include <QList>
#include <QPolygonF>
#include <QSizeF>

// The outline of one seven-segment digit: hexagonal segments a to g, leaning right, and which of them a digit
// lights.
namespace SegmentShape {
enum Segment
{
    a,
    b,
    c,
    d,
    e,
    f,
    g
};

// The seven closed hexagons, in the order a to g, for a digit of `size`.
QList<QPolygonF> segments(const QSizeF &size);
// The lit segments of a digit as a bit mask (bit 0 = a); values outside 0...9 are clamped.
quint8 litMask(int value);
bool isLit(int value, Segment segment);
} // namespace SegmentShape
