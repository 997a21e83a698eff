#pragma once

#include "ClockTime.h"
#include "FaceImage.h"

class FacePane;

#include <QWidget>

// The retro face: a speaker grille and a seven-segment display with a blinking colon on a small device body.
class RetroClock : public QWidget
{
    Q_OBJECT
public:
    explicit RetroClock(QWidget *parent = nullptr);

    ClockTime time() const { return m_time; }
    // Repaints only what the new time changes: the colon each second, a digit when it turns.
    void setTime(const ClockTime &time);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    qreal displayWidth() const;
    QRectF screen() const;
    // Where the digit `index` (0 to 3) is drawn, with room for its glow.
    QRectF digitCell(int index) const;
    QRectF colonRect() const;
    QRectF markerRect() const;
    // Over the digits and the colon, inside the display: what a tick repaints.
    QRect paneRect() const;
    void paintBody(QPainter &p) const;
    // The face where it meets `area`; what lies wholly outside it is not drawn at all.
    void paintFace(QPainter &p, const QRect &area);

    ClockTime m_time;
    FacePane *m_pane;
    FaceImage m_body;   // everything but the digits, the colon and the marker
    FaceImage m_digits; // 0 to 9 side by side, each in a cell with its glow
    FaceImage m_colons; // dimmed, then lit
};
