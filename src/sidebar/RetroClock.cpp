#include "RetroClock.h"

#include "ClockColors.h"
#include "ClockFaces.h"
#include "SegmentDigit.h"
#include "ThemeColors.h"
#include "ViewPalette.h"

#include <QPainter>
#include <QPainterPath>

namespace {
constexpr qreal kDigitW = 15;
constexpr qreal kDigitH = 28;
constexpr qreal kGap = 3; // between the display's items
constexpr qreal kColonW = 4 + 2;
constexpr qreal kGrilleW = 12;
constexpr qreal kMarkerSize = 8;

QPainterPath rounded(const QRectF &r, qreal radius)
{
    QPainterPath path;
    path.addRoundedRect(r, radius, radius);
    return path;
}

QFont markerFont(const QFont &base)
{
    QFont f = base;
    f.setPixelSize(int(kMarkerSize * 4 / 3.0 + 0.5));
    f.setWeight(QFont::Black);
    return f;
}
} // namespace

RetroClock::RetroClock(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("retroClock"));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void RetroClock::setTime(const ClockTime &time)
{
    if (time == m_time)
        return;
    const bool resized = time.twelveHour() != m_time.twelveHour();
    m_time = time;
    if (resized)
        updateGeometry();
    update();
}

qreal RetroClock::displayWidth() const
{
    qreal w = 4 * kDigitW + kColonW + 4 * kGap;
    if (m_time.twelveHour())
        w += kGap + QFontMetricsF(markerFont(font())).horizontalAdvance(QStringLiteral("PM"));
    return w + 16;
}

QSize RetroClock::sizeHint() const
{
    // Row: 8 + grille + 7 + display + 8 wide; 8 + display + 6 high; then the accent bar and the shade below.
    const qreal w = 8 + kGrilleW + 7 + displayWidth() + 8;
    const qreal h = 8 + (kDigitH + 16) + 6 + 2.5 + 6 + 3;
    return QSizeF(w, h).toSize() + QSize(1, 1);
}

void RetroClock::paintEvent(QPaintEvent *)
{
    const ClockColors &c = ClockColors::current();
    const ThemeColors &theme = ThemeColors::current();
    const ClockFaces::Retro face = ClockFaces::retro(m_time);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);

    const QRectF body(0, 0, width(), height() - 3);
    // The shadow, then the shaded edge 3 below, then the body.
    for (int i = 3; i > 0; --i)
        p.fillPath(rounded(body.adjusted(-i, -i + 4, i, i + 4), 14 + i), QColor(0, 0, 0, 10));
    p.fillPath(rounded(body.translated(0, 3), 14), ViewPalette::color(c.bodyShade));
    QLinearGradient gradient(body.topLeft(), body.bottomLeft());
    gradient.setColorAt(0, ViewPalette::color(c.body));
    gradient.setColorAt(1, ViewPalette::color(c.body, 0.92));
    p.fillPath(rounded(body, 14), gradient);

    const qreal displayH = kDigitH + 16;
    const qreal rowTop = 8;
    // The grille, centred on the display.
    const qreal grilleH = 6 * 2.5 + 5 * 3;
    qreal y = rowTop + (displayH - grilleH) / 2;
    for (int i = 0; i < 6; ++i, y += 2.5 + 3)
        p.fillPath(rounded(QRectF(8, y, kGrilleW, 2.5), 1.25), ViewPalette::color(c.bodyShade, 0.75));

    // The display.
    const QRectF screen(8 + kGrilleW + 7, rowTop, displayWidth(), displayH);
    p.fillPath(rounded(screen.translated(0, 1).adjusted(-1, -1, 1, 1), 10), QColor(0, 0, 0, 40));
    p.fillPath(rounded(screen, 9), ViewPalette::color(c.screen));
    const QColor digit = ViewPalette::color(c.digit);
    qreal x = screen.left() + 8;
    const qreal top = screen.top() + 8;
    for (int i = 0; i < 4; ++i) {
        if (i == 2) {
            // The colon: two dots in the digits' height, 1 clear on each side.
            QColor dot = digit;
            dot.setAlphaF(face.colonOpacity);
            p.setPen(Qt::NoPen);
            p.setBrush(dot);
            const qreal cx = x + 1;
            const qreal mid = top + kDigitH / 2;
            p.drawEllipse(QRectF(cx, mid - 4 - 4, 4, 4));
            p.drawEllipse(QRectF(cx, mid + 4, 4, 4));
            x += kColonW + kGap;
        }
        if (i != 0 || face.tensShown)
            SegmentDigit::paint(p, QRectF(x, top, kDigitW, kDigitH), face.digits[i], digit);
        x += kDigitW + kGap;
    }
    if (!face.marker.isEmpty()) {
        p.setFont(markerFont(font()));
        p.setPen(digit);
        const QFontMetricsF fm(p.font());
        p.drawText(QPointF(x, top + kDigitH - fm.descent()), face.marker);
    }

    // The accent bar under the row.
    const QRectF bar(12, rowTop + displayH + 6, width() - 24, 2.5);
    p.fillPath(rounded(bar, 1.25), ViewPalette::color(theme.accent));
}
