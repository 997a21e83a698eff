/*
 * Holds one view at a time in a translucent window and paints the rounded container behind it.
 * Dragging moves the window by the offset stored at the press. New positions, menu requests and
 * closing leave as signals, so whoever owns the window decides what follows from them.
 */
#include "WidgetWindow.h"

#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QVBoxLayout>

WidgetWindow::WidgetWindow(QWidget *parent)
    : QWidget(parent, Qt::FramelessWindowHint | Qt::Tool | Qt::WindowStaysOnBottomHint)
{
    setAttribute(Qt::WA_TranslucentBackground);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(padding, padding, padding, padding);
}

void WidgetWindow::setContent(QWidget *view, const QColor &background, bool dark)
{
    if (m_content)
        m_content->deleteLater(); // it may be the one whose button started this reload
    m_content = view;
    m_background = background;
    m_dark = dark;
    if (view) {
        view->setParent(this);
        layout()->addWidget(view);
        view->show();
    }
    update();
}

void WidgetWindow::keepOnScreen()
{
    const QRect frame = geometry();
    const QScreen *screen = QGuiApplication::screenAt(frame.center());
    if (!screen) {
        // Off every screen: the one whose centre is closest.
        qint64 best = -1;
        for (const QScreen *s : QGuiApplication::screens()) {
            const QPoint d = s->geometry().center() - frame.center();
            // Squared in 64 bits, since an offset of 50000 already gives 2500000000, more than a
            // 32-bit int holds.
            const qint64 distance = qint64(d.x()) * d.x() + qint64(d.y()) * d.y();
            if (best < 0 || distance < best) {
                best = distance;
                screen = s;
            }
        }
    }
    if (!screen)
        return;
    const QRect room = screen->availableGeometry();
    QPoint at = frame.topLeft();
    // QRect::right() is left + width - 1, hence the + 1: in a room from 0 to 1919, a frame 300
    // wide may start at 1620 at most. The outer qMax wins when the frame is wider than the room,
    // which keeps its left edge visible.
    at.setX(qMax(room.left(), qMin(at.x(), room.right() - frame.width() + 1)));
    at.setY(qMax(room.top(), qMin(at.y(), room.bottom() - frame.height() + 1)));
    if (at != frame.topLeft()) {
        move(at);
        Q_EMIT moved(at);
    }
}

void WidgetWindow::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), radius, radius);
    p.fillPath(shape, m_background);
}

void WidgetWindow::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        m_grab = event->position().toPoint();
    QWidget::mousePressEvent(event);
}

void WidgetWindow::mouseMoveEvent(QMouseEvent *event)
{
    // Grabbed at (30, 10) with the pointer now at (530, 410), the window goes to (500, 400), so
    // the same spot stays under the pointer.
    if (m_grab && (event->buttons() & Qt::LeftButton))
        move(event->globalPosition().toPoint() - *m_grab);
    QWidget::mouseMoveEvent(event);
}

void WidgetWindow::mouseReleaseEvent(QMouseEvent *event)
{
    if (m_grab && event->button() == Qt::LeftButton) {
        m_grab.reset();
        // Sent once at the end of a drag, not for each step; a plain left click also gets here and
        // reports an unchanged position.
        Q_EMIT moved(pos());
    }
    QWidget::mouseReleaseEvent(event);
}

void WidgetWindow::contextMenuEvent(QContextMenuEvent *event)
{
    Q_EMIT menuRequested(event->globalPos());
}

void WidgetWindow::closeEvent(QCloseEvent *event)
{
    QWidget::closeEvent(event);
    // A refused close leaves the window open, so it is not reported.
    if (event->isAccepted())
        Q_EMIT closed();
}
