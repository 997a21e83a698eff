#include "WidgetWindow.h"

#include <QContextMenuEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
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
    if (m_grab && (event->buttons() & Qt::LeftButton))
        move(event->globalPosition().toPoint() - *m_grab);
    QWidget::mouseMoveEvent(event);
}

void WidgetWindow::mouseReleaseEvent(QMouseEvent *event)
{
    if (m_grab && event->button() == Qt::LeftButton) {
        m_grab.reset();
        Q_EMIT moved(pos());
    }
    QWidget::mouseReleaseEvent(event);
}

void WidgetWindow::contextMenuEvent(QContextMenuEvent *event)
{
    Q_EMIT menuRequested(event->globalPos());
}
