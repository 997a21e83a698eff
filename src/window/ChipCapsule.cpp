/*
 * Fills the widget with a pill in the theme's chip colour, inset half a pixel, its corner radius
 * half its height (30 high gives 14.5).
 */
#include "ChipCapsule.h"

#include "ThemeColors.h"
#include "ViewPalette.h"

#include <QPainter>
#include <QPainterPath>

ChipCapsule::ChipCapsule(QWidget *parent) : QWidget(parent) {}

void ChipCapsule::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF capsule = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath path;
    path.addRoundedRect(capsule, capsule.height() / 2, capsule.height() / 2);
    p.fillPath(path, ViewPalette::color(ThemeColors::current().chip));
}
