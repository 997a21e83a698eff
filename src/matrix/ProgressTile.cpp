#include "ProgressTile.h"

#include "L10n.h"
#include "MatrixLook.h"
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

void ProgressTile::paintEvent(QPaintEvent *)
{
    const ThemeColors &c = ThemeColors::current();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF panel = QRectF(rect()).adjusted(2, 1, -2, -4);
    MatrixLook::glassPanel(p, panel, 20);

    const QRect all = panel.toAlignedRect();
    auto place = [&](const QRectF &r) {
        return QStyle::visualRect(layoutDirection(), all, r.toAlignedRect());
    };

    // The ring: the track, then the done share from twelve o'clock clockwise. The 8-point stroke stays inside
    // the 50-point frame.
    const QRectF frame = place(QRectF(panel.left() + 16, panel.center().y() - 25, 50, 50));
    const QRectF ring = frame.adjusted(4, 4, -4, -4);
    p.setPen(QPen(ViewPalette::color(c.chip), 8));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(ring);
    if (m_ratio > 0) {
        p.setPen(QPen(ViewPalette::color(c.tint(Quadrant::plan)), 8, Qt::SolidLine, Qt::RoundCap));
        p.drawArc(ring, 90 * 16, -qRound(m_ratio * 360 * 16));
    }

    const qreal textLeft = panel.left() + 16 + 50 + 14;
    const qreal textWidth = qMax<qreal>(0, panel.right() - 16 - textLeft);
    QFont big = font();
    big.setPixelSize(28);
    big.setWeight(QFont::DemiBold);
    const QFont small = TextStyles::font(TextStyles::Style::callout, font());
    const QFontMetricsF bm(big), sm(small);
    const qreal top = panel.center().y() - (bm.height() + sm.height()) / 2;
    const Qt::Alignment align = Qt::AlignLeading | Qt::AlignVCenter;
    p.setLayoutDirection(layoutDirection());
    p.setFont(big);
    p.setPen(ViewPalette::color(c.primaryInk));
    p.drawText(place(QRectF(textLeft, top, textWidth, bm.height())), align, QString::number(m_total));
    p.setFont(small);
    p.setPen(ViewPalette::color(c.secondaryInk));
    p.drawText(place(QRectF(textLeft, top + bm.height(), textWidth, sm.height())), align,
               sm.elidedText(L(QStringLiteral("st.total")), Qt::ElideRight, textWidth));
}
