/*
 * Keeps one painted image and hands the same one back until what it was drawn from changes.
 */
#include "FaceImage.h"

#include <QPainter>

const QImage &FaceImage::get(const QSizeF &size, qreal ratio, const QByteArray &key,
                             const std::function<void(QPainter &)> &paint)
{
    // In device pixels: 56 x 28 at ratio 1.5 gives 84 x 42.
    const QSize pixels = (size * ratio).toSize();
    if (!m_image.isNull() && m_image.size() == pixels && m_image.devicePixelRatio() == ratio && m_key == key)
        return m_image;
    m_image = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
    m_image.setDevicePixelRatio(ratio);
    m_image.fill(Qt::transparent);
    m_key = key;
    ++m_draws;
    QPainter p(&m_image);
    p.setRenderHint(QPainter::Antialiasing);
    paint(p);
    return m_image;
}
