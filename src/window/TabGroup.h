#pragma once

#include <QWidget>

class QHBoxLayout;

// The header's row of section tabs on a filled capsule.
class TabGroup : public QWidget
{
    Q_OBJECT
public:
    explicit TabGroup(QWidget *parent = nullptr);
    void add(QWidget *tab);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QHBoxLayout *m_row;
};
