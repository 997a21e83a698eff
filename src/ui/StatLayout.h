#pragma once

#include <QFontMetricsF>
#include <QRectF>
#include <QStringList>

// Where a statistics tile puts its round badge and its texts. A roomy tile keeps the designed margins; a
// narrow one (four tiles in a row on a small screen) takes a smaller badge, or none (an empty `badge`), and
// tighter margins, so that its words keep their room. The label breaks between words onto a second line
// before it is cut short.
struct StatLayout
{
    QRectF badge;
    qreal textLeft = 0;
    qreal textWidth = 0;

    // For the tile's panel and the badge's designed diameter.
    static StatLayout of(const QRectF &panel, qreal badgeSize);
    // The label in at most two lines of `width`; elided only when even two lines cannot hold it.
    static QStringList labelLines(const QString &label, const QFontMetricsF &metrics, qreal width);
};
