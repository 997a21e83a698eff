#include "StatCard.h"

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

void StatCard::paintEvent(QPaintEvent *)
{
    const ThemeColors &theme = ThemeColors::current();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF panel = QRectF(rect()).adjusted(2, 1, -2, -4);
    // A soft shadow under the glass panel.
    QPainterPath shadow;
    shadow.addRoundedRect(panel.translated(0, 2), 20, 20);
    p.fillPath(shadow, QColor(0, 0, 0, 13));
    QPainterPath path;
    path.addRoundedRect(panel, 20, 20);
    p.fillPath(path, ViewPalette::color(theme.glass));

    const QRectF circle(panel.left() + 16, panel.center().y() - 26, 52, 52);
    QColor soft = m_color;
    soft.setAlphaF(0.12f);
    p.setPen(Qt::NoPen);
    p.setBrush(soft);
    p.drawEllipse(circle);
    const QRect iconRect = QRectF(circle.center() - QPointF(11, 11), QSizeF(22, 22)).toRect();
    const QPixmap tinted = TintedIcon::pixmap(m_icon, m_color, iconRect.width(), devicePixelRatioF());
    if (!tinted.isNull())
        p.drawPixmap(iconRect, tinted);

    const qreal textLeft = circle.right() + 14;
    const qreal textWidth = panel.right() - 16 - textLeft;
    QFont big = font();
    big.setPixelSize(28);
    big.setWeight(QFont::DemiBold);
    QFont small = font();
    const QFontMetricsF bigMetrics(big), smallMetrics(small);
    const qreal blockHeight = bigMetrics.height() + smallMetrics.height();
    const qreal top = panel.center().y() - blockHeight / 2;
    p.setFont(big);
    p.setPen(ViewPalette::color(theme.primaryInk));
    if (m_known)
        p.drawText(QRectF(textLeft, top, textWidth, bigMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                   QString::number(m_value));
    p.setFont(small);
    p.setPen(ViewPalette::color(theme.secondaryInk));
    p.drawText(QRectF(textLeft, top + bigMetrics.height(), textWidth, smallMetrics.height()),
               Qt::AlignLeft | Qt::AlignVCenter, smallMetrics.elidedText(m_label, Qt::ElideRight, textWidth));
}
