#include "FlipClock.h"

#include "ClockColors.h"
#include "ClockFaces.h"
#include "ViewPalette.h"

#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>

namespace {
constexpr qreal kCardW = 50;
constexpr qreal kCardH = 52;
constexpr qreal kSpacing = 5;
constexpr qreal kShadow = 3;
} // namespace

FlipClock::FlipClock(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("flipClock"));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void FlipClock::setTime(const ClockTime &time)
{
    // The cards show no seconds: only a new minute or hour repaints, and only the card that changed.
    const ClockFaces::Flip before = ClockFaces::flip(m_time);
    const ClockFaces::Flip after = ClockFaces::flip(time);
    m_time = time;
    QRectF changed;
    if (before.hours != after.hours)
        changed |= card(0);
    if (before.minutes != after.minutes)
        changed |= card(1);
    // One rectangle: a clip of two would send the copies through the slower span-by-span path.
    if (!changed.isEmpty())
        update(changed.toAlignedRect());
}

QSize FlipClock::sizeHint() const
{
    return QSizeF(2 * kCardW + kSpacing, kCardH + kShadow + 2).toSize();
}

QRectF FlipClock::card(int index) const
{
    const qreal x = (width() - sizeHint().width()) / 2.0 + index * (kCardW + kSpacing);
    return {x, 0, kCardW, kCardH};
}

void FlipClock::paintCards(QPainter &p) const
{
    const ClockColors &c = ClockColors::current();
    for (int i = 0; i < 2; ++i) {
        const QRectF r = card(i);
        QPainterPath shape;
        shape.addRoundedRect(r, 9, 9);
        for (int s = 3; s > 0; --s)
            p.fillPath(shape.translated(0, 2 + s / 2.0), QColor(0, 0, 0, 14));
        QLinearGradient gradient(r.topLeft(), r.bottomLeft());
        gradient.setColorAt(0, ViewPalette::color(c.screen, 0.85));
        gradient.setColorAt(1, ViewPalette::color(c.screen));
        p.fillPath(shape, gradient);
    }
}

void FlipClock::paintEvent(QPaintEvent *event)
{
    const ClockColors &c = ClockColors::current();
    const ClockFaces::Flip face = ClockFaces::flip(m_time);
    QPainter p(this);
    p.drawImage(QPointF(), m_cards.get(size(), devicePixelRatioF(), QByteArray::number(c.screen, 16),
                                       [this](QPainter &cp) { paintCards(cp); }));

    p.setRenderHint(QPainter::Antialiasing);
    QFont f = font();
    f.setPixelSize(int(28 * 4 / 3.0 + 0.5));
    f.setBold(true);
    f.setStyleHint(QFont::SansSerif);
    p.setFont(f);
    p.setPen(ViewPalette::color(c.digit));
    for (int i = 0; i < 2; ++i) {
        const QRectF r = card(i);
        // A card the repaint does not reach is not laid out at all: text costs more than the rest of a tick.
        if (!r.intersects(event->rect()))
            continue;
        p.drawText(r, Qt::AlignCenter, i == 0 ? face.hours : face.minutes);
        p.fillRect(QRectF(r.left(), r.center().y() - 0.75, kCardW, 1.5), QColor(0, 0, 0, 140));
    }
}
