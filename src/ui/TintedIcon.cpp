/*
 * Draws a symbol's shape and recolours it, going through two caches first: QPixmapCache for this
 * process, then IconCache for pictures from earlier runs. Only when both miss does it ask Icons
 * for the shape, and the result then goes into both. Both use the string from key(), so whatever
 * changes the drawing has to be part of it.
 */
#include "TintedIcon.h"

#include "IconCache.h"
#include "Icons.h"

#include <QPainter>
#include <QPixmapCache>

using namespace Qt::Literals::StringLiterals;

namespace TintedIcon {

QString key(const QString &symbol, const QColor &color, QSize size, qreal devicePixelRatio)
{
    // For example "tinted/trash/#ff000000/16x16@2/breeze".
    return u"tinted/"_s + symbol + u'/' + color.name(QColor::HexArgb) + u'/' + QString::number(size.width()) +
           u'x' + QString::number(size.height()) + u'@' + QString::number(devicePixelRatio) + u'/' +
           QIcon::themeName();
}

QPixmap pixmap(const QString &symbol, const QColor &color, int size, qreal devicePixelRatio)
{
    return pixmap(symbol, color, QSize(size, size), devicePixelRatio);
}

QPixmap pixmap(const QString &symbol, const QColor &color, QSize size, qreal devicePixelRatio)
{
    // The same few icons in the same colours are drawn over and over (rows, tabs, buttons): rendered once.
    const QString key = TintedIcon::key(symbol, color, size, devicePixelRatio);
    QPixmap cached;
    if (QPixmapCache::find(key, &cached))
        return cached;
    // Drawn by an earlier run: no theme lookup, no SVG read.
    if (const std::optional<QImage> kept = IconCache::shared().find(key)) {
        cached = QPixmap::fromImage(*kept);
        QPixmapCache::insert(key, cached);
        return cached;
    }
    const QIcon icon = Icons::icon(symbol);
    if (icon.isNull())
        return {};
    const QPixmap shape = icon.pixmap(size, devicePixelRatio);
    // Sized after the shape, since an icon may return a smaller pixmap than was asked for.
    QPixmap out(shape.size());
    out.setDevicePixelRatio(shape.devicePixelRatio());
    out.fill(Qt::transparent);
    QPainter p(&out);
    p.drawPixmap(0, 0, shape);
    // SourceIn keeps the shape's alpha and replaces its colours, so soft edges stay soft.
    p.setCompositionMode(QPainter::CompositionMode_SourceIn);
    p.fillRect(out.rect(), color);
    // Painting must end before the pixmap is copied into the caches.
    p.end();
    QPixmapCache::insert(key, out);
    IconCache::shared().insert(key, out.toImage());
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
