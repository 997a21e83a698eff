/*
 * Keeps a total and a done ratio and paints them as a ring with a number and label beside it.
 * set() stores new values and asks for a repaint only if something changed. Painting takes its
 * geometry from StatLayout in left-to-right coordinates and mirrors each rectangle as it is drawn;
 * labelLines() repeats the same measurements without painting.
 */
#include "ProgressTile.h"

#include "L10n.h"
#include "MatrixLook.h"
#include "Numerals.h"
#include "StatLayout.h"
#include "TextStyles.h"
#include "ThemeColors.h"
#include "ViewPalette.h"

#include <QPainter>
#include <QStyle>

ProgressTile::ProgressTile(QWidget *parent) : QWidget(parent)
{
    setMinimumHeight(80);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    setAccessibleName(L(QStringLiteral("st.total")));
}

void ProgressTile::set(qint64 total, double doneRatio)
{
    // Clamped before the comparison, so 1.2 after 1.0 counts as no change, and the arc never
    // passes a full turn.
    const double ratio = qBound(0.0, doneRatio, 1.0);
    if (total == m_total && ratio == m_ratio)
        return;
    m_total = total;
    m_ratio = ratio;
    update();
}

QSize ProgressTile::sizeHint() const
{
    return {220, 80};
}

QStringList ProgressTile::labelLines() const
{
    // These insets, the 50 and the callout font must match those in paintEvent(), or the lines
    // reported here would differ from the lines drawn.
    const StatLayout layout = StatLayout::of(QRectF(rect()).adjusted(2, 1, -2, -4), 50);
    return StatLayout::labelLines(L(QStringLiteral("st.total")),
                                  QFontMetricsF(TextStyles::font(TextStyles::Style::callout, font())),
                                  layout.textWidth);
}

void ProgressTile::paintEvent(QPaintEvent *)
{
    const ThemeColors &c = ThemeColors::current();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF panel = QRectF(rect()).adjusted(2, 1, -2, -4);
    MatrixLook::glassPanel(p, panel, 20);

    const QRect all = panel.toAlignedRect();
    auto place = [&](const QRectF &r) {
        // Mirrors a rectangle within the panel for right-to-left layouts and returns it unchanged
        // otherwise. It also rounds outwards to whole pixels.
        return QStyle::visualRect(layoutDirection(), all, r.toAlignedRect());
    };

    // The ring: the track, then the done share from twelve o'clock clockwise. The stroke (8 points in the
    // designed 50-point frame) stays inside the frame.
    const StatLayout layout = StatLayout::of(panel, 50);
    const QRectF frame = place(layout.badge);
    const qreal stroke = frame.width() * 8 / 50;
    // A pen is centred on its path, so the ring moves in by half the stroke. A 50-wide frame has a
    // stroke of 8 and a ring 42 across, whose outer edge just meets the frame.
    const QRectF ring = frame.adjusted(stroke / 2, stroke / 2, -stroke / 2, -stroke / 2);
    p.setPen(QPen(ViewPalette::color(c.chip), stroke));
    p.setBrush(Qt::NoBrush);
    if (!frame.isEmpty())
        p.drawEllipse(ring);
    if (m_ratio > 0 && !frame.isEmpty()) {
        p.setPen(QPen(ViewPalette::color(c.tint(Quadrant::plan)), stroke, Qt::SolidLine, Qt::RoundCap));
        // Qt counts arc angles in sixteenths of a degree from three o'clock, with negative spans
        // running clockwise. A ratio of 0.25 gives -1440, a quarter turn from the top.
        p.drawArc(ring, 90 * 16, -qRound(m_ratio * 360 * 16));
    }

    const qreal textLeft = layout.textLeft;
    const qreal textWidth = layout.textWidth;
    QFont big = font();
    big.setPixelSize(28);
    big.setWeight(QFont::DemiBold);
    const QFont small = TextStyles::font(TextStyles::Style::callout, font());
    const QFontMetricsF bm(big), sm(small);
    const QStringList lines = StatLayout::labelLines(L(QStringLiteral("st.total")), sm, textWidth);
    // Centres the number and the label lines as one block, so a label that wraps to a second line
    // moves the number up by half a line.
    const qreal top = panel.center().y() - (bm.height() + lines.size() * sm.height()) / 2;
    const Qt::Alignment align = Qt::AlignLeading | Qt::AlignVCenter;
    p.setLayoutDirection(layoutDirection());
    p.setFont(big);
    p.setPen(ViewPalette::color(c.primaryInk));
    p.drawText(place(QRectF(textLeft, top, textWidth, bm.height())), align, Numerals::number(m_total));
    p.setFont(small);
    p.setPen(ViewPalette::color(c.secondaryInk));
    for (int i = 0; i < lines.size(); ++i)
        p.drawText(place(QRectF(textLeft, top + bm.height() + i * sm.height(), textWidth, sm.height())),
                   align, lines.at(i));
}
