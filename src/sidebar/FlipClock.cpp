#include "FlipClock.h"

#include "ClockColors.h"
#include "ClockFaces.h"
#include "ViewPalette.h"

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
    // The cards show no seconds: only a new minute or hour repaints.
    if (time.h == m_time.h && time.m == m_time.m && time.pm == m_time.pm) {
        m_time = time;
        return;
    }
    m_time = time;
    update();
}

QSize FlipClock::sizeHint() const
{
    return QSizeF(2 * kCardW + kSpacing, kCardH + kShadow + 2).toSize();
}

void FlipClock::paintEvent(QPaintEvent *)
{
    const ClockColors &c = ClockColors::current();
    const ClockFaces::Flip face = ClockFaces::flip(m_time);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);

    QFont f = font();
    f.setPixelSize(int(28 * 4 / 3.0 + 0.5));
    f.setBold(true);
    f.setStyleHint(QFont::SansSerif);
    p.setFont(f);

    qreal x = (width() - sizeHint().width()) / 2.0;
    for (const QString &text : {face.hours, face.minutes}) {
        const QRectF card(x, 0, kCardW, kCardH);
        QPainterPath shape;
        shape.addRoundedRect(card, 9, 9);
        for (int i = 3; i > 0; --i)
            p.fillPath(shape.translated(0, 2 + i / 2.0), QColor(0, 0, 0, 14));
        QLinearGradient gradient(card.topLeft(), card.bottomLeft());
        gradient.setColorAt(0, ViewPalette::color(c.screen, 0.85));
        gradient.setColorAt(1, ViewPalette::color(c.screen));
        p.fillPath(shape, gradient);
        p.setPen(ViewPalette::color(c.digit));
        p.drawText(card, Qt::AlignCenter, text);
        p.fillRect(QRectF(card.left(), card.center().y() - 0.75, kCardW, 1.5), QColor(0, 0, 0, 140));
        x += kCardW + kSpacing;
    }
}
