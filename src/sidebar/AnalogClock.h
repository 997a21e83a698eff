#pragma once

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
    void setDate(const QDateTime &date);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QDateTime m_date;
};
