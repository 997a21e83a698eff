/*
 * Sorts the seven hexagons of a digit into a lit and an unlit path, then paints in layers: the
 * faint unlit shapes, the halos, and the solid lit shapes last, covering the inner half of the
 * halo strokes.
 */
#include "SegmentDigit.h"

#include "SegmentShape.h"

#include <QPainter>
#include <QPainterPath>

void SegmentDigit::paint(QPainter &painter, const QRectF &rect, int value, const QColor &color)
{
    const QList<QPolygonF> segments = SegmentShape::segments(rect.size());
    QPainterPath lit;
    QPainterPath unlit;
    for (qsizetype i = 0; i < segments.size(); ++i) {
        QPainterPath &path = SegmentShape::isLit(value, SegmentShape::Segment(i)) ? lit : unlit;
        path.addPolygon(segments.at(i).translated(rect.topLeft()));
        path.closeSubpath();
    }
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QColor dim = color;
    dim.setAlphaF(unlitOpacity);
    painter.fillPath(unlit, dim);
    // The glow: widening halos under the lit segments.
    for (qreal width : {5.0, 3.0}) {
        QColor halo = color;
        // The 5-wide halo gets 0.55 * 0.12 = 0.066 opacity and the 3-wide one 0.55 * 0.22 = 0.121,
        // so the glow fades outwards.
        halo.setAlphaF(0.55 * (width > 4 ? 0.12 : 0.22));
        painter.strokePath(lit, QPen(halo, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    }
    painter.fillPath(lit, color);
    painter.restore();
}
