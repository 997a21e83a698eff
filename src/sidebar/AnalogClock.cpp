/*
 * Paints the clock in two layers: the dial comes as an image from m_dial, with paintDial as its
 * painter, and the hands are drawn over it on each paint. setDate only stores the instant and asks
 * for a repaint; paintEvent turns it into angles in the clock's time zone.
 */
#include "AnalogClock.h"

#include "Clock.h"
#include "ClockColors.h"
#include "ClockFaces.h"
#include "ThemeColors.h"
#include "ViewPalette.h"

#include <QPainter>

namespace {
constexpr qreal kRadius = AnalogClock::side / 2.0;
} // namespace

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
    // The hands stay inside the ring; the shadow and the glass around them do not change.
    const QPointF c = centre();
    // The ring's pen is 2 wide around radius 37, so it covers 36 to 38. Everything that moves lies
    // within 36, as the longest hand reaches only 0.8 * 38 = 30.4.
    const qreal inside = kRadius - 2;
    update(QRectF(c.x() - inside, c.y() - inside, 2 * inside, 2 * inside).toAlignedRect());
}

QSize AnalogClock::sizeHint() const
{
    return {side, side + 4}; // room for the shadow below
}

QPointF AnalogClock::centre() const
{
    // Centred across the width but fixed to the top, which leaves any spare height below the dial.
    return {(width() - side) / 2.0 + kRadius, kRadius};
}

void AnalogClock::paintDial(QPainter &p) const
{
    const ThemeColors &t = ThemeColors::current();
    const qreal r = kRadius;
    const QPointF c = centre();
    // Three faint discs of radius 41, 40 and 39, set 2 lower than the glass, overlap into a shadow
    // that fades outwards.
    for (int i = 3; i > 0; --i) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0, 0, 0, 8));
        p.drawEllipse(c + QPointF(0, 2), r + i, r + i);
    }
    p.setBrush(ViewPalette::glass());
    p.drawEllipse(c, r, r);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(ViewPalette::color(t.line), 2));
    p.drawEllipse(c, r - 1, r - 1);

    using ClockFaces::polar;
    for (int i = 0; i < 12; ++i) {
        // The ticks at 0, 90, 180 and 270 degrees are heavier and 7 long; the others are 4 long.
        const bool major = i % 3 == 0;
        const qreal angle = i * 30.0;
        p.setPen(QPen(ViewPalette::color(major ? t.primaryInk : t.secondaryInk), major ? 2.4 : 1.2,
                      Qt::SolidLine, Qt::RoundCap));
        p.drawLine(polar(c, angle, r - 4), polar(c, angle, major ? r - 11 : r - 8));
    }
}

void AnalogClock::paintEvent(QPaintEvent *)
{
    const ThemeColors &t = ThemeColors::current();
    const ClockColors &c = ClockColors::current();
    QPainter p(this);

    const QColor glass = ViewPalette::glass();
    // The key carries each theme colour paintDial uses, so that dials painted in different colours
    // can be told apart. A colour added there has to be added here too.
    const QByteArray key = QByteArray::number(glass.rgba(), 16) + ' ' + QByteArray::number(t.line, 16) + ' ' +
                           QByteArray::number(t.primaryInk, 16) + ' ' +
                           QByteArray::number(t.secondaryInk, 16);
    p.drawImage(QPointF(),
                m_dial.get(size(), devicePixelRatioF(), key, [this](QPainter &dp) { paintDial(dp); }));

    p.setRenderHint(QPainter::Antialiasing);
    const qreal r = kRadius;
    const QPointF centre = this->centre();
    const ClockFaces::Hands hands = ClockFaces::hands(m_date, Clock::timeZone());
    auto hand = [&](qreal angle, qreal length, qreal width, const QColor &color) {
        QPen pen(color, width, Qt::SolidLine, Qt::RoundCap, Qt::MiterJoin);
        pen.setMiterLimit(10);
        p.setPen(pen);
        // The line starts 5 behind the centre, which gives each hand a short tail.
        p.drawLine(ClockFaces::polar(centre, angle + 180, 5), ClockFaces::polar(centre, angle, length));
    };
    hand(hands.hour, 0.5 * r, 3.6, ViewPalette::color(t.primaryInk));
    hand(hands.minute, 0.74 * r, 2.4, ViewPalette::color(t.primaryInk));
    hand(hands.second, 0.8 * r, 1.2, ViewPalette::color(c.digit));

    p.setPen(Qt::NoPen);
    p.setBrush(ViewPalette::color(c.digit));
    p.drawEllipse(centre, 3, 3);
}
