/*
 * Wraps a single widget in a padded rounded panel: a layout holds the content, and painting draws
 * the fill and outline behind it.
 */
#include "Boxed.h"

#include "ThemeColors.h"
#include "ViewPalette.h"

#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

Boxed::Boxed(QWidget *content, QWidget *parent)
    : Boxed(content, 7, ViewPalette::glass(), ViewPalette::color(ThemeColors::current().line),
            QMargins(6, 4, 6, 4), parent)
{
}

Boxed::Boxed(QWidget *content, qreal radius, const QColor &fill, const QColor &outline,
             const QMargins &padding, QWidget *parent)
    : QWidget(parent), m_content(content), m_radius(radius), m_fill(fill), m_outline(outline)
{
    auto *box = new QVBoxLayout(this);
    box->setContentsMargins(padding);
    box->setSpacing(0);
    box->addWidget(content);
    setSizePolicy(content->sizePolicy());
    // Focus given to the box lands in the content, so a caller can focus the box as if it were the
    // field.
    setFocusProxy(content);
}

void Boxed::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The outline lies inside the shape.
    QPainterPath path;
    // A 1 px pen is centred on its path: at width 100 the path runs from 0.5 to 99.5, so the
    // stroke covers 0 to 100 and none of it is clipped.
    path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), m_radius, m_radius);
    if (m_fill.isValid())
        p.fillPath(path, m_fill);
    if (m_outline.isValid()) {
        p.setPen(QPen(m_outline, 1));
        p.drawPath(path);
    }
}
