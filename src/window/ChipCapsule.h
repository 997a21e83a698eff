#pragma once

#include <QWidget>

// A widget drawn on a capsule of the theme's chip colour (the header's tab row and search field).
class ChipCapsule : public QWidget
{
    Q_OBJECT
public:
    explicit ChipCapsule(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};
