#include "TintedIcon.h"

#include "Icons.h"

#include <QPainter>

namespace TintedIcon {

QPixmap pixmap(const QString &symbol, const QColor &color, int size, qreal devicePixelRatio)
{
    return pixmap(symbol, color, QSize(size, size), devicePixelRatio);
}

QPixmap pixmap(const QString &symbol, const QColor &color, QSize size, qreal devicePixelRatio)
{
    const QIcon icon = Icons::icon(symbol);
    if (icon.isNull())
        return {};
    const QPixmap shape = icon.pixmap(size, devicePixelRatio);
    QPixmap out(shape.size());
    out.setDevicePixelRatio(shape.devicePixelRatio());
    out.fill(Qt::transparent);
    QPainter p(&out);
    p.drawPixmap(0, 0, shape);
    p.setCompositionMode(QPainter::CompositionMode_SourceIn);
    p.fillRect(out.rect(), color);
    return out;
}

QIcon icon(const QString &symbol, const QColor &color, int size)
{
    QIcon out;
    for (qreal ratio : {1.0, 2.0})
        if (const QPixmap p = pixmap(symbol, color, size, ratio); !p.isNull())
            out.addPixmap(p);
    return out;
}

} // namespace TintedIcon
