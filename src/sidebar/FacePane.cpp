/*
 * Shows part of a clock face through a child widget that runs the face's drawing code.
 */
#include "FacePane.h"

#include <QPaintEvent>
#include <QPainter>

FacePane::FacePane(QWidget *face, std::function<void(QPainter &, const QRect &)> paintFace)
    : QWidget(face), m_paintFace(std::move(paintFace))
{
    setObjectName(QStringLiteral("facePane"));
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void FacePane::paintEvent(QPaintEvent *event)
{
    QPainter p(this);
    // With the pane at (32, 13), the face's point (32, 13) lands on the pane's origin.
    p.translate(-pos());
    m_paintFace(p, event->rect().translated(pos()));
}
