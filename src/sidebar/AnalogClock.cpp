#include "AnalogClock.h"

#include "Clock.h"
#include "ClockColors.h"
#include "ClockFaces.h"
#include "ThemeColors.h"
#include "ViewPalette.h"

#include <QPainter>

AnalogClock::AnalogClock(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("analogClock"));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void AnalogClock::setDate(const QDateTime &date)
{
    if (date == m_date)
        return;
    m_date = date;
    update();
}

QSize AnalogClock::sizeHint() const
{
    return {side, side + 4}; // room for the shadow below
}

void AnalogClock::paintEvent(QPaintEvent *)
{
    const ThemeColors &t = ThemeColors::current();
    const ClockColors &c = ClockColors::current();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);

    const qreal r = side / 2.0;
    const QPointF centre((width() - side) / 2.0 + r, r);
    for (int i = 3; i > 0; --i) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0, 0, 0, 8));
        p.drawEllipse(centre + QPointF(0, 2), r + i, r + i);
    }
    p.setBrush(ViewPalette::glass());
    p.drawEllipse(centre, r, r);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(ViewPalette::color(t.line), 2));
    p.drawEllipse(centre, r - 1, r - 1);

    using ClockFaces::polar;
    for (int i = 0; i < 12; ++i) {
        const bool major = i % 3 == 0;
        const qreal angle = i * 30.0;
        p.setPen(QPen(ViewPalette::color(major ? t.primaryInk : t.secondaryInk), major ? 2.4 : 1.2,
                      Qt::SolidLine, Qt::RoundCap));
        p.drawLine(polar(centre, angle, r - 4), polar(centre, angle, major ? r - 11 : r - 8));
    }

    const ClockFaces::Hands hands = ClockFaces::hands(m_date, Clock::timeZone());
    auto hand = [&](qreal angle, qreal length, qreal width, const QColor &color) {
        QPen pen(color, width, Qt::SolidLine, Qt::RoundCap, Qt::MiterJoin);
        pen.setMiterLimit(10);
        p.setPen(pen);
        p.drawLine(polar(centre, angle + 180, 5), polar(centre, angle, length));
    };
    hand(hands.hour, 0.5 * r, 3.6, ViewPalette::color(t.primaryInk));
    hand(hands.minute, 0.74 * r, 2.4, ViewPalette::color(t.primaryInk));
    hand(hands.second, 0.8 * r, 1.2, ViewPalette::color(c.digit));

    p.setPen(Qt::NoPen);
    p.setBrush(ViewPalette::color(c.digit));
    p.drawEllipse(centre, 3, 3);
}
