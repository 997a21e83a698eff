#pragma once

#include <QByteArray>
#include <QImage>
#include <QSizeF>
#include <functional>

class QPainter;

// The parts of a clock face that do not move, drawn once into an image and again only when what they are
// drawn from changes (size, pixel ratio, colours). A tick then copies pixels instead of filling antialiased
// shapes: cheaper, and the raster engine hands any fill of more than about a hundred spans to the global
// thread pool and waits for it, which a once-a-second repaint should never do.
class FaceImage
{
public:
    // The image of `size` at `ratio`, drawn anew by `paint` (antialiased, on transparent) when the size, the
    // ratio or `key` differ from the last call.
    const QImage &get(const QSizeF &size, qreal ratio, const QByteArray &key,
                      const std::function<void(QPainter &)> &paint);

    // How many times an image was drawn.
    int draws() const { return m_draws; }

private:
    QImage m_image;
    QByteArray m_key;
    int m_draws = 0;
};
