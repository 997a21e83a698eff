#pragma once

#include <QColor>
#include <QFont>
#include <QPixmap>
#include <QString>

class QPainter;
class QRectF;

// Text styles and painted shapes shared by the views of the task matrix. Text sizes follow the application
// font, so the user's font size scales the page alike.
namespace MatrixLook {
enum class Text
{
    title2,
    title3,
    headline,
    body,
    callout,
    caption
};
QFont font(Text style, const QFont &base);
// A symbol's shape filled with one colour.
QPixmap tintedIcon(const QString &symbol, const QColor &color, int size, qreal devicePixelRatio);
// A rounded panel of the glass colour with a soft shadow below it, as the statistics tiles are drawn.
void glassPanel(QPainter &p, const QRectF &rect, qreal radius);
} // namespace MatrixLook
