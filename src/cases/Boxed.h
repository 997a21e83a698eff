#pragma once

#include <QColor>
#include <QWidget>

// A field on a rounded panel outlined in the line colour: by default the look of the review's and the case
// card's text fields (radius 7, glass fill, padding 8 by 6, counting the field's own 2 px inset).
class Boxed : public QWidget
{
    Q_OBJECT
public:
    explicit Boxed(QWidget *content, QWidget *parent = nullptr);
    // With another corner radius, fill, outline and padding; an invalid colour is not painted.
    Boxed(QWidget *content, qreal radius, const QColor &fill, const QColor &outline, const QMargins &padding,
          QWidget *parent = nullptr);

    QWidget *content() const { return m_content; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QWidget *m_content;
    qreal m_radius;
    QColor m_fill;
    QColor m_outline;
};
