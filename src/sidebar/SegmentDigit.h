#pragma once

#include <QColor>
#include <QRectF>

class QPainter;

// Paints one seven-segment digit of the retro clock: lit segments in the colour with a soft glow, the others
// faintly, so the unlit shapes stay visible as on a real display.
class SegmentDigit
{
public:
    static constexpr qreal unlitOpacity = 0.07;

    static void paint(QPainter &painter, const QRectF &rect, int value, const QColor &color);
};
