#include "TabGroup.h"

#include "ThemeColors.h"
#include "ViewPalette.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>

TabGroup::TabGroup(QWidget *parent) : QWidget(parent), m_row(new QHBoxLayout(this))
{
    m_row->setContentsMargins(4, 4, 4, 4);
    m_row->setSpacing(4);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void TabGroup::add(QWidget *tab)
{
    m_row->addWidget(tab);
}

void TabGroup::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF capsule = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath path;
    path.addRoundedRect(capsule, capsule.height() / 2, capsule.height() / 2);
    p.fillPath(path, ViewPalette::color(ThemeColors::current().chip));
}
