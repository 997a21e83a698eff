#pragma once

#include <QtGlobal>

class QPainter;
class QRectF;

// Painted shapes shared by the views of the task matrix.
namespace MatrixLook {
// A rounded panel of the glass colour with a soft shadow below it, as the statistics tiles are drawn.
void glassPanel(QPainter &p, const QRectF &rect, qreal radius);
} // namespace MatrixLook
