#pragma once

#include "FaceImage.h"

#include <QDateTime>
#include <QWidget>

// The analog face: a glass dial with twelve ticks, hour, minute and second hands.
class AnalogClock : public QWidget
{
    Q_OBJECT
public:
    static constexpr int side = 76;

    explicit AnalogClock(QWidget *parent = nullptr);

    QDateTime date() const { return m_date; }
    // Repaints the dial's inside only.
    void setDate(const QDateTime &date);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QPointF centre() const;
    void paintDial(QPainter &p) const;

    QDateTime m_date;
    FaceImage m_dial; // the glass, its ring and the ticks
};
