#pragma once

#include "ClockTime.h"
#include "FaceImage.h"

#include <QWidget>

// The flip face: hours and minutes on two dark cards split across the middle.
class FlipClock : public QWidget
{
    Q_OBJECT
public:
    explicit FlipClock(QWidget *parent = nullptr);

    ClockTime time() const { return m_time; }
    // Repaints only a card whose number changed.
    void setTime(const ClockTime &time);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    // The card of the hours (0) or the minutes (1), with its shadow.
    QRectF card(int index) const;
    void paintCards(QPainter &p) const;

    ClockTime m_time;
    FaceImage m_cards; // both cards without their numbers
};
