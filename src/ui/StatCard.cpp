/*
 * Paints the tile from its stored value, label, icon and colour; the setters only change these and
 * ask for a repaint. StatLayout decides from the panel's width where the badge and texts go, and
 * paintEvent() draws from back to front: shadow, panel, badge, number, label. labelLines() repeats
 * the same layout steps without painting, so its panel, badge size and font must stay the same as
 * those in paintEvent().
 */
#include "StatCard.h"

#include "Numerals.h"
#include "StatLayout.h"
#include "TintedIcon.h"
#include "ViewPalette.h"

#include <QPainter>
#include <QPainterPath>

StatCard::StatCard(const QString &icon, const QColor &color, qint64 value, const QString &label,
                   QWidget *parent)
    : QWidget(parent), m_icon(icon), m_color(color), m_value(value), m_label(label)
{
    setMinimumHeight(80);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    setAccessibleName(label);
}

void StatCard::setValue(qint64 value)
{
    m_value = value;
    m_known = true;
    update();
}

void StatCard::clearValue()
{
    // value() reads 0 from here on; hasValue() tells this from a real zero.
    m_value = 0;
    m_known = false;
    update();
}

void StatCard::setLabel(const QString &label)
{
    m_label = label;
    setAccessibleName(label);
    update();
}

QSize StatCard::sizeHint() const
{
    return {220, 80};
}

QRectF StatCard::panel() const
{
    // The margins leave room for the shadow: at 220 by 80 the panel ends at 76 and its shadow, two
    // lower, at 78.
    return QRectF(rect()).adjusted(2, 1, -2, -4);
}

QStringList StatCard::labelLines() const
{
    const StatLayout layout = StatLayout::of(panel(), 52);
    return StatLayout::labelLines(m_label, QFontMetricsF(font()), layout.textWidth);
}

void StatCard::paintEvent(QPaintEvent *)
{
    const ThemeColors &theme = ThemeColors::current();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF panel = this->panel();
    // A soft shadow under the glass panel.
    QPainterPath shadow;
    shadow.addRoundedRect(panel.translated(0, 2), 20, 20);
    p.fillPath(shadow, QColor(0, 0, 0, 13));
    QPainterPath path;
    path.addRoundedRect(panel, 20, 20);
    p.fillPath(path, ViewPalette::color(theme.glass));

    const StatLayout layout = StatLayout::of(panel, 52);
    const QRectF circle = layout.badge;
    if (!circle.isEmpty()) {
        QColor soft = m_color;
        soft.setAlphaF(0.12f);
        p.setPen(Qt::NoPen);
        p.setBrush(soft);
        p.drawEllipse(circle);
        // The glyph keeps its share of the circle: 22 in a badge of 52, 15.4 in the compact one of
        // 36.4.
        const qreal glyph = circle.width() * 22 / 52;
        const QRect iconRect =
            QRectF(circle.center() - QPointF(glyph, glyph) / 2, QSizeF(glyph, glyph)).toRect();
        // Null for a symbol without a picture; the tinted circle then stands alone.
        const QPixmap tinted = TintedIcon::pixmap(m_icon, m_color, iconRect.width(), devicePixelRatioF());
        if (!tinted.isNull())
            p.drawPixmap(iconRect, tinted);
    }

    const qreal textLeft = layout.textLeft;
    const qreal textWidth = layout.textWidth;
    QFont big = font();
    big.setPixelSize(28);
    big.setWeight(QFont::DemiBold);
    QFont small = font();
    const QFontMetricsF bigMetrics(big), smallMetrics(small);
    const QStringList lines = StatLayout::labelLines(m_label, smallMetrics, textWidth);
    // The number's height counts even while it is unknown, so the label does not jump when the
    // number arrives.
    const qreal blockHeight = bigMetrics.height() + lines.size() * smallMetrics.height();
    const qreal top = panel.center().y() - blockHeight / 2;
    p.setFont(big);
    p.setPen(ViewPalette::color(theme.primaryInk));
    if (m_known)
        p.drawText(QRectF(textLeft, top, textWidth, bigMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                   Numerals::number(m_value));
    p.setFont(small);
    p.setPen(ViewPalette::color(theme.secondaryInk));
    for (int i = 0; i < lines.size(); ++i)
        p.drawText(QRectF(textLeft, top + bigMetrics.height() + i * smallMetrics.height(), textWidth,
                          smallMetrics.height()),
                   Qt::AlignLeft | Qt::AlignVCenter, lines.at(i));
}
