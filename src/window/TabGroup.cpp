/*
 * Lines up tabs in the order of the add() calls, in a capsule held to its size hint.
 */
#include "TabGroup.h"

#include <QHBoxLayout>

TabGroup::TabGroup(QWidget *parent) : ChipCapsule(parent), m_row(new QHBoxLayout(this))
{
    m_row->setContentsMargins(4, 4, 4, 4);
    m_row->setSpacing(4);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void TabGroup::add(QWidget *tab)
{
    m_row->addWidget(tab);
}
