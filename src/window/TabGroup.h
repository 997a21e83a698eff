#pragma once

#include "ChipCapsule.h"

class QHBoxLayout;

// The header's row of section tabs on a filled capsule.
class TabGroup : public ChipCapsule
{
    Q_OBJECT
public:
    explicit TabGroup(QWidget *parent = nullptr);
    void add(QWidget *tab);

private:
    QHBoxLayout *m_row;
};
