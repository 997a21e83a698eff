#pragma once

#include "ClockTime.h"

#include <QWidget>

// The retro face: a speaker grille and a seven-segment display with a blinking colon on a small device body.
class RetroClock : public QWidget
{
    Q_OBJECT
public:
    explicit RetroClock(QWidget *parent = nullptr);

    ClockTime time() const { return m_time; }
    void setTime(const ClockTime &time);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    qreal displayWidth() const;

    ClockTime m_time;
};
