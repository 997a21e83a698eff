/*
 * Drawing helpers for fonts scaled from a base, icons in one colour and rounded panels with a
 * shadow. They share no state, and each works from its arguments and the current theme.
 */
#include "MatrixLook.h"

#include "Icons.h"
#include "ThemeColors.h"
#include "ViewPalette.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>

namespace MatrixLook {

QFont font(Text style, const QFont &base)
{
    // Sizes as fractions of the 13-point body size the views were drawn for.
    qreal scale = 1.0;
    QFont::Weight weight = QFont::Normal;
    switch (style) {
    case Text::title2:
        scale = 17.0 / 13;
        break;
    case Text::title3:
        scale = 15.0 / 13;
        break;
    case Text::headline:
        weight = QFont::DemiBold;
        break;
    case Text::body:
        break;
    case Text::callout:
        scale = 12.0 / 13;
        break;
    case Text::caption:
        scale = 10.5 / 13;
        break;
    }
    QFont f = base;
    // A font set in pixels reports a point size of -1, so the application's font stands in. With a
    // body of 8, a caption would be 6.5 and is raised to 7.
    const qreal body = base.pointSizeF() > 0 ? base.pointSizeF() : QGuiApplication::font().pointSizeF();
    if (body > 0)
        f.setPointSizeF(qMax(7.0, body * scale));
    else if (base.pixelSize() > 0)
        f.setPixelSize(qMax(9, qRound(base.pixelSize() * scale)));
    f.setWeight(weight);
    return f;
}

QPixmap tintedIcon(const QString &symbol, const QColor &color, int size, qreal devicePixelRatio)
{
    const QIcon icon = Icons::icon(symbol);
    if (icon.isNull())
        return {};
    // At a ratio of 2, a size of 16 asks for 32 device pixels.
    const QPixmap shape = icon.pixmap(QSize(size, size), devicePixelRatio);
    QPixmap out(shape.size());
    out.setDevicePixelRatio(shape.devicePixelRatio());
    out.fill(Qt::transparent);
    QPainter p(&out);
    p.drawPixmap(0, 0, shape);
    // SourceIn keeps the alpha already drawn and replaces its colour, so the fill shows only in
    // the icon's shape.
    p.setCompositionMode(QPainter::CompositionMode_SourceIn);
    p.fillRect(out.rect(), color);
    return out;
}

void glassPanel(QPainter &p, const QRectF &rect, qreal radius)
{
    QPainterPath shadow;
    shadow.addRoundedRect(rect.translated(0, 2), radius, radius);
    // Painted first, so that only its lower edge shows beyond the panel.
    p.fillPath(shadow, QColor(0, 0, 0, 13));
    QPainterPath panel;
    panel.addRoundedRect(rect, radius, radius);
    p.fillPath(panel, ViewPalette::color(ThemeColors::current().glass));
}

} // namespace MatrixLook
