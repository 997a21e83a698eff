#pragma once

#include "ClockTime.h"

#include <QWidget>

// The flip face: hours and minutes on two dark cards split across the middle.
class FlipClock : public QWidget
{
    Q_OBJECT
public:
    explicit FlipClock(QWidget *parent = nullptr);

    ClockTime time() const { return m_time; }
    void setTime(const ClockTime &time);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    ClockTime m_time;
};
