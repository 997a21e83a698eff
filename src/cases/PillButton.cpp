/*
 * Draws a capsule-shaped button and reports the fixed size that fits its icon and title. The size
 * hint and the painting share the same spacing constants and the widget's font, so a change to one
 * has to be matched in the other. Focus events decide whether a ring is drawn, and the paint event
 * reads that flag.
 */
#include "PillButton.h"

#include "CasePainting.h"
#include "Contrast.h"
#include "ThemeColors.h"
#include "ViewPalette.h"

#include <QFocusEvent>
#include <QPainter>
#include <QPainterPath>

namespace {
constexpr int padX = 12, pillHeight = 32, iconSide = 16, iconGap = 6;
}

PillButton::PillButton(const QString &icon, const QString &title, bool filled, QWidget *parent)
    : QAbstractButton(parent), m_icon(icon), m_filled(filled)
{
    setText(title);
    setAccessibleName(title);
    setFont(CasePainting::font(CasePainting::Style::callout, QFont::Medium));
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

// Measures again when the text or font differs from the cached pair; the initial width of -1
// forces the first measurement. A title 60 wide gives 12 + 16 + 6 + 60 + 12 = 106.
QSize PillButton::sizeHint() const
{
    if (m_textWidth < 0 || m_measuredText != text() || m_measuredFont != font()) {
        m_measuredText = text();
        m_measuredFont = font();
        m_textWidth = QFontMetrics(m_measuredFont).horizontalAdvance(m_measuredText);
    }
    return {padX + iconSide + iconGap + m_textWidth + padX, pillHeight};
}

void PillButton::paintEvent(QPaintEvent *)
{
    const ThemeColors &t = ThemeColors::current();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The half-pixel inset puts the edge on pixel centres; at height 32 the shape is 31 high, so
    // its ends have a radius of 15.5.
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath capsule;
    capsule.addRoundedRect(r, r.height() / 2, r.height() / 2);
    QColor fill = ViewPalette::color(m_filled ? t.accent : t.chip);
    if (isDown())
        fill = fill.darker(110);
    p.fillPath(capsule, fill);
    if (m_focusRing && hasFocus())
        p.strokePath(capsule, QPen(ViewPalette::color(t.accent, m_filled ? 0.5 : 1.0), 1.5));
    const QColor ink = ViewPalette::color(m_filled ? Contrast::inkOn(t.accent) : t.primaryInk);
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const qreal y = (height() - iconSide) / 2.0;
    CasePainting::drawIcon(p, CasePainting::mirrored(QRectF(padX, y, iconSide, iconSide), rect(), rtl),
                           m_icon, ink);
    // With the painter's direction set, AlignLeft means the leading side, so a right-to-left title
    // starts at the right, next to its mirrored icon.
    p.setLayoutDirection(layoutDirection());
    p.setFont(font());
    p.setPen(ink);
    const QRectF label(padX + iconSide + iconGap, 0, width() - padX * 2 - iconSide - iconGap, height());
    p.drawText(CasePainting::mirrored(label, rect(), rtl), Qt::AlignLeft | Qt::AlignVCenter, text());
}

void PillButton::focusInEvent(QFocusEvent *event)
{
    // Set before the base class handles the event, which schedules the repaint. Focus by mouse
    // click gives no ring.
    m_focusRing = event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason;
    QAbstractButton::focusInEvent(event);
}

void PillButton::focusOutEvent(QFocusEvent *event)
{
    m_focusRing = false;
    QAbstractButton::focusOutEvent(event);
}
