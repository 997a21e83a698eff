#include "WindowPlace.h"

#include <QDataStream>

namespace WindowPlace {

QRect fitted(const QRect &frame, const QRect &available)
{
    if (!available.isValid())
        return frame;
    QRect r(frame.topLeft(), frame.size().boundedTo(available.size()));
    if (r.right() > available.right())
        r.moveRight(available.right());
    if (r.bottom() > available.bottom())
        r.moveBottom(available.bottom());
    // The top and the leading edge last: the title bar and the window's controls stay in reach.
    if (r.left() < available.left())
        r.moveLeft(available.left());
    if (r.top() < available.top())
        r.moveTop(available.top());
    return r;
}

QRect opened(const QSize &size, const QRect &available, const std::optional<QRect> &from, bool rightToLeft)
{
    const QSize s = size.boundedTo(available.size());
    if (!from) {
        QRect r(QPoint(0, 0), s);
        r.moveCenter(available.center());
        return fitted(r, available);
    }
    QRect r(QPoint(0, 0), s);
    r.moveTop(from->top() + cascadeStep);
    if (rightToLeft)
        r.moveRight(from->right() - cascadeStep);
    else
        r.moveLeft(from->left() + cascadeStep);
    if (!available.contains(r)) {
        // No room for the step: back to the area's top corner on the leading side.
        r.moveTop(available.top());
        if (rightToLeft)
            r.moveRight(available.right());
        else
            r.moveLeft(available.left());
    }
    return fitted(r, available);
}

std::optional<QMargins> savedMargins(const QByteArray &saved)
{
    // The layout QWidget::saveGeometry writes: a magic number, the format's version, the frame, the inner
    // geometry; the rest does not matter here.
    QDataStream in(saved);
    in.setVersion(QDataStream::Qt_4_0);
    quint32 magic = 0;
    quint16 major = 0, minor = 0;
    QRect frame, normal;
    in >> magic >> major >> minor >> frame >> normal;
    if (in.status() != QDataStream::Ok || magic != 0x1D9D0CB || major < 1 || !frame.isValid() ||
        !normal.isValid())
        return std::nullopt;
    const QMargins m(normal.left() - frame.left(), normal.top() - frame.top(), frame.right() - normal.right(),
                     frame.bottom() - normal.bottom());
    // A frame that does not hold the inner geometry is no frame.
    if (m.left() < 0 || m.top() < 0 || m.right() < 0 || m.bottom() < 0)
        return std::nullopt;
    return m;
}

} // namespace WindowPlace
