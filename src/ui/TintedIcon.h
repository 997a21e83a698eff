#pragma once

#include <QColor>
#include <QPixmap>
#include <QString>

// A symbol drawn in one colour, as the views show their icons: the theme icon's shape filled with `color`.
namespace TintedIcon {
QPixmap pixmap(const QString &symbol, const QColor &color, int size, qreal devicePixelRatio = 1.0);
} // namespace TintedIcon
