/*
 * Derives each style from a base font by scaling its size and setting its weight, leaving the
 * family and other traits as they are.
 */
#include "TextStyles.h"

#include <QGuiApplication>

namespace TextStyles {

QFont font(Style style, const QFont &base)
{
    // Sizes as fractions of the body size (13 points on the desktop the views were drawn for).
    qreal scale = 1.0;
    QFont::Weight weight = QFont::Normal;
    switch (style) {
    case Style::title:
        scale = 22.0 / 13;
        break;
    case Style::title2:
        scale = 17.0 / 13;
        break;
    case Style::title3:
        scale = 15.0 / 13;
        break;
    case Style::headline:
        weight = QFont::DemiBold;
        break;
    case Style::body:
        break;
    case Style::callout:
        scale = 12.0 / 13;
        break;
    case Style::caption:
        scale = 10.0 / 13;
        break;
    case Style::caption2:
        scale = 10.0 / 13;
        break;
    }
    QFont f = base;
    // A font sized in pixels reports no point size; the application font's then stands in.
    const qreal body = base.pointSizeF() > 0 ? base.pointSizeF() : QGuiApplication::font().pointSizeF();
    // The floor keeps small styles legible: a caption on a 9-point body would be 6.9 and becomes
    // 7.
    if (body > 0)
        f.setPointSizeF(qMax(7.0, body * scale));
    else if (base.pixelSize() > 0)
        f.setPixelSize(qMax(9, qRound(base.pixelSize() * scale)));
    // Replaces the base's weight, so a bold base does not make body text bold.
    f.setWeight(weight);
    return f;
}

} // namespace TextStyles
