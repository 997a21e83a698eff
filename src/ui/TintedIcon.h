#pragma once

#include <QColor>
#include <QIcon>
#include <QPixmap>
#include <QString>

// A symbol drawn in one colour, as the views show every icon: the icon's shape filled with `color`, so that
// it stays visible on each theme's surfaces.
namespace TintedIcon {
QPixmap pixmap(const QString &symbol, const QColor &color, int size, qreal devicePixelRatio = 1.0);
QPixmap pixmap(const QString &symbol, const QColor &color, QSize size, qreal devicePixelRatio);
// What tells one drawing from another in the caches (the process's and the one kept between runs).
QString key(const QString &symbol, const QColor &color, QSize size, qreal devicePixelRatio);
// For buttons, actions and menu items: `size` at single and double density.
QIcon icon(const QString &symbol, const QColor &color, int size);
} // namespace TintedIcon
