/*
 * Paints a rounded translucent shadow two units lower first, then the panel over it, so that the
 * shadow shows mainly along the bottom edge.
 */
#include "MatrixLook.h"

#include "ThemeColors.h"
#include "ViewPalette.h"

#include <QPainter>
#include <QPainterPath>

namespace MatrixLook {

void glassPanel(QPainter &p, const QRectF &rect, qreal radius)
{
    QPainterPath shadow;
    shadow.addRoundedRect(rect.translated(0, 2), radius, radius);
    p.fillPath(shadow, QColor(0, 0, 0, 13));
    QPainterPath panel;
    panel.addRoundedRect(rect, radius, radius);
    p.fillPath(panel, ViewPalette::color(ThemeColors::current().glass));
}

} // namespace MatrixLook
