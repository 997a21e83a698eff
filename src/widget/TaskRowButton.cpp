/*
 * Draws a task as an empty box followed by its title, sized from the font so that box and text
 * scale together. The layout may squeeze a row down to the box; painting then shortens the title,
 * while the tooltip keeps it whole.
 */
#include "TaskRowButton.h"

#include "UuidText.h"
#include "WidgetLook.h"

#include <QPainter>
#include <QPen>
#include <QStyle>

namespace {
constexpr int gap = 5;
}

TaskRowButton::TaskRowButton(const MatrixTask &task, const QColor &ink, QWidget *parent)
    : QAbstractButton(parent), m_id(task.id), m_ink(ink)
{
    setObjectName(UuidText::toString(task.id));
    setText(task.title);
    setToolTip(task.title);
    setFont(WidgetLook::caption2(font()));
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::NoFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

int TaskRowButton::iconSize() const
{
    return fontMetrics().ascent();
}

QSize TaskRowButton::sizeHint() const
{
    const QFontMetrics fm = fontMetrics();
    return {iconSize() + gap + fm.horizontalAdvance(text()), qMax(fm.height(), iconSize())};
}

QSize TaskRowButton::minimumSizeHint() const
{
    return {iconSize(), sizeHint().height()};
}

void TaskRowButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The opacity holds for what is drawn after it, so box and title fade together while pressed.
    if (isDown())
        p.setOpacity(0.6);
    const int icon = iconSize();
    const QRect box =
        QStyle::visualRect(layoutDirection(), rect(), QRect(0, (height() - icon) / 2, icon, icon));
    // An empty box, drawn rather than taken from the icon theme, where a "checkbox" may well be a tick.
    QPen pen(m_ink, qMax(1.0, icon / 10.0));
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    // A stroke straddles its path, so half the pen is added to keep it inside the box: an icon of
    // 20 gives a pen of 2, an inset of 2.4 + 1 = 3.4 and a square of 13.2.
    const qreal inset = icon * 0.12 + pen.widthF() / 2;
    p.drawRoundedRect(QRectF(box).adjusted(inset, inset, -inset, -inset), icon * 0.15, icon * 0.15);
    const QRect textRect = QStyle::visualRect(layoutDirection(), rect(),
                                              QRect(icon + gap, 0, qMax(0, width() - icon - gap), height()));
    p.setPen(m_ink);
    p.drawText(textRect, Qt::AlignVCenter | Qt::AlignLeading | Qt::TextSingleLine,
               fontMetrics().elidedText(text(), Qt::ElideRight, textRect.width()));
}
