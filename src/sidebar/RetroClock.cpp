#include "RetroClock.h"

#include "ClockColors.h"
#include "ClockFaces.h"
#include "FacePane.h"
#include "SegmentDigit.h"
#include "ThemeColors.h"
#include "ViewPalette.h"

#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace {
constexpr qreal kDigitW = 15;
constexpr qreal kDigitH = 28;
constexpr qreal kGap = 3; // between the display's items
constexpr qreal kColonW = 4 + 2;
constexpr qreal kGrilleW = 12;
constexpr qreal kMarkerSize = 8;
constexpr qreal kGlow = 3; // how far a lit segment's glow reaches out of its digit
constexpr qreal kRowTop = 8;
constexpr qreal kDisplayH = kDigitH + 16;
constexpr qreal kScreenLeft = 8 + kGrilleW + 7;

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

// The colours' own bytes: made on every paint, so nothing is formatted.
QByteArray colourKey(std::initializer_list<uint32_t> colours)
{
    return QByteArray(reinterpret_cast<const char *>(colours.begin()),
                      qsizetype(colours.size() * sizeof(uint32_t)));
}
} // namespace

RetroClock::RetroClock(QWidget *parent)
    : QWidget(parent),
      m_pane(new FacePane(this, [this](QPainter &p, const QRect &area) { paintFace(p, area); }))
{
    setObjectName(QStringLiteral("retroClock"));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_pane->setGeometry(paneRect());
}

void RetroClock::setTime(const ClockTime &time)
{
    if (time == m_time)
        return;
    const ClockFaces::Retro before = ClockFaces::retro(m_time);
    const ClockFaces::Retro after = ClockFaces::retro(time);
    const bool resized = time.twelveHour() != m_time.twelveHour();
    m_time = time;
    if (resized) {
        updateGeometry();
        update();
        return;
    }
    QRectF changed;
    for (int i = 0; i < 4; ++i)
        if (before.digits[i] != after.digits[i] || (i == 0 && before.tensShown != after.tensShown))
            changed |= digitCell(i);
    if (before.colonOpacity != after.colonOpacity)
        changed |= colonRect();
    // One rectangle: a clip of several would send the copies through the slower span-by-span path.
    if (!changed.isEmpty())
        m_pane->update(changed.toAlignedRect().translated(-m_pane->pos()));
    // Twice a day: the marker stands partly outside the display, so the face repaints it itself.
    if (before.marker != after.marker)
        update(markerRect().toAlignedRect());
}

qreal RetroClock::displayWidth() const
{
    qreal w = 4 * kDigitW + kColonW + 4 * kGap;
    if (m_time.twelveHour()) {
        const QFontMetricsF fm(markerFont(font()));
        w += kGap + std::max(fm.horizontalAdvance(ClockFaces::marker(false)),
                             fm.horizontalAdvance(ClockFaces::marker(true)));
    }
    return w + 16;
}

QSize RetroClock::sizeHint() const
{
    // Row: 8 + grille + 7 + display + 8 wide; 8 + display + 6 high; then the accent bar and the shade below.
    const qreal w = 8 + kGrilleW + 7 + displayWidth() + 8;
    const qreal h = 8 + kDisplayH + 6 + 2.5 + 6 + 3;
    return QSizeF(w, h).toSize() + QSize(1, 1);
}

QRectF RetroClock::screen() const
{
    return {kScreenLeft, kRowTop, displayWidth(), kDisplayH};
}

// The places on the display need no font metrics: a tick finds them without asking the font.
QRectF RetroClock::digitCell(int index) const
{
    // Hours, the colon, then minutes.
    const qreal x = kScreenLeft + 8 + index * (kDigitW + kGap) + (index >= 2 ? kColonW + kGap : 0);
    return QRectF(x, kRowTop + 8, kDigitW, kDigitH).adjusted(-kGlow, -kGlow, kGlow, kGlow);
}

QRect RetroClock::paneRect() const
{
    // Every digit cell, glow included, stays 5 inside the display, whose corners are rounded by 9: the pane
    // only ever covers the display's solid colour.
    return (digitCell(0) | digitCell(3)).toAlignedRect();
}

QRectF RetroClock::colonRect() const
{
    const qreal x = kScreenLeft + 8 + 2 * (kDigitW + kGap);
    return {x, kRowTop + 8, kColonW, kDigitH};
}

QRectF RetroClock::markerRect() const
{
    const qreal x = kScreenLeft + 8 + 4 * (kDigitW + kGap) + kColonW + kGap;
    return {x, kRowTop + 4, width() - 8 - x, kDigitH + 8};
}

void RetroClock::paintBody(QPainter &p) const
{
    const ClockColors &c = ClockColors::current();
    const QRectF body(0, 0, width(), height() - 3);
    // The shadow, then the shaded edge 3 below, then the body.
    for (int i = 3; i > 0; --i)
        p.fillPath(rounded(body.adjusted(-i, -i + 4, i, i + 4), 14 + i), QColor(0, 0, 0, 10));
    p.fillPath(rounded(body.translated(0, 3), 14), ViewPalette::color(c.bodyShade));
    QLinearGradient gradient(body.topLeft(), body.bottomLeft());
    gradient.setColorAt(0, ViewPalette::color(c.body));
    gradient.setColorAt(1, ViewPalette::color(c.body, 0.92));
    p.fillPath(rounded(body, 14), gradient);

    // The grille, centred on the display.
    const qreal grilleH = 6 * 2.5 + 5 * 3;
    qreal y = kRowTop + (kDisplayH - grilleH) / 2;
    for (int i = 0; i < 6; ++i, y += 2.5 + 3)
        p.fillPath(rounded(QRectF(8, y, kGrilleW, 2.5), 1.25), ViewPalette::color(c.bodyShade, 0.75));

    const QRectF display = screen();
    p.fillPath(rounded(display.translated(0, 1).adjusted(-1, -1, 1, 1), 10), QColor(0, 0, 0, 40));
    p.fillPath(rounded(display, 9), ViewPalette::color(c.screen));

    // The accent bar under the row.
    const QRectF bar(12, kRowTop + kDisplayH + 6, width() - 24, 2.5);
    p.fillPath(rounded(bar, 1.25), ViewPalette::color(ThemeColors::current().accent));
}

void RetroClock::paintEvent(QPaintEvent *event)
{
    QPainter p(this);
    paintFace(p, event->rect());
}

void RetroClock::paintFace(QPainter &p, const QRect &area)
{
    const ClockColors &c = ClockColors::current();
    const ClockFaces::Retro face = ClockFaces::retro(m_time);
    const qreal ratio = devicePixelRatioF();
    const QColor digit = ViewPalette::color(c.digit);

    p.drawImage(QPointF(),
                m_body.get(size(), ratio,
                           colourKey({c.body, c.bodyShade, c.screen, ThemeColors::current().accent}),
                           [this](QPainter &bp) { paintBody(bp); }));

    const QSizeF cell = digitCell(0).size();
    const QImage &digits = m_digits.get(
        QSizeF(10 * cell.width(), cell.height()), ratio, colourKey({c.digit}), [&](QPainter &dp) {
            for (int v = 0; v <= 9; ++v)
                SegmentDigit::paint(dp, QRectF(v * cell.width() + kGlow, kGlow, kDigitW, kDigitH), v, digit);
        });
    for (int i = 0; i < 4; ++i)
        if ((i != 0 || face.tensShown) && digitCell(i).intersects(area))
            p.drawImage(digitCell(i), digits,
                        QRectF(face.digits[i] * cell.width() * ratio, 0, cell.width() * ratio,
                               cell.height() * ratio));

    const QRectF colon = colonRect();
    if (colon.intersects(area)) {
        // The colon's two looks side by side, dimmed then lit (the face's rule: lit on even seconds): two
        // dots in the digits' height, 1 clear on each side.
        const qreal opacities[] = {ClockFaces::retro(ClockTime{.s = 1}).colonOpacity,
                                   ClockFaces::retro(ClockTime{.s = 0}).colonOpacity};
        const QImage &colons = m_colons.get(
            QSizeF(2 * colon.width(), colon.height()), ratio, colourKey({c.digit}), [&](QPainter &cp) {
                cp.setPen(Qt::NoPen);
                for (int look = 0; look < 2; ++look) {
                    QColor dot = digit;
                    dot.setAlphaF(opacities[look]);
                    cp.setBrush(dot);
                    const qreal left = look * colon.width() + 1, mid = colon.height() / 2;
                    cp.drawEllipse(QRectF(left, mid - 4 - 4, 4, 4));
                    cp.drawEllipse(QRectF(left, mid + 4, 4, 4));
                }
            });
        const int look = face.colonOpacity == opacities[1] ? 1 : 0;
        p.drawImage(colon, colons,
                    QRectF(look * colon.width() * ratio, 0, colon.width() * ratio, colon.height() * ratio));
    }

    p.setRenderHint(QPainter::Antialiasing);

    // Laid out and shaped only when it is to be drawn: text costs more than the rest of a tick.
    if (!face.marker.isEmpty() && markerRect().intersects(area)) {
        p.setFont(markerFont(font()));
        p.setPen(digit);
        const QFontMetricsF fm(p.font());
        const QRectF digitArea = digitCell(3).adjusted(kGlow, kGlow, -kGlow, -kGlow);
        p.drawText(QPointF(markerRect().left(), digitArea.bottom() - fm.descent()), face.marker);
    }
}
