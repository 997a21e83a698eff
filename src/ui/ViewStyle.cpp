/*
 * Wraps Fusion and changes how menu items show their checked state. drawControl() presents an
 * exclusive item to Fusion as a non-exclusive one, Fusion then asks for a check box indicator, and
 * drawPrimitive() answers with a bare tick.
 */
#include "ViewStyle.h"

#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QStyleFactory>
#include <QStyleOption>

ViewStyle::ViewStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}

void ViewStyle::drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                              const QWidget *widget) const
{
    // Check boxes outside menus keep Fusion's look.
    if (element != PE_IndicatorCheckBox || !qobject_cast<const QMenu *>(widget)) {
        QProxyStyle::drawPrimitive(element, option, painter, widget);
        return;
    }
    if (!(option->state & State_On))
        return;
    const QRectF r = QRectF(option->rect).adjusted(1, 1, -1, -1);
    const bool selected = option->state & State_Selected;
    const QColor ink = option->palette.color(selected ? QPalette::HighlightedText : QPalette::Text);
    QPainterPath tick;
    // The points are fractions of the box, so the tick scales with it. A 16 by 16 box at the
    // origin leaves 14 by 14 from (1, 1): the tick runs from (3.52, 8.28) down to (6.88, 11.64)
    // and up to (12.76, 4.64), with a pen 2 wide.
    tick.moveTo(r.left() + r.width() * 0.18, r.top() + r.height() * 0.52);
    tick.lineTo(r.left() + r.width() * 0.42, r.top() + r.height() * 0.76);
    tick.lineTo(r.left() + r.width() * 0.84, r.top() + r.height() * 0.26);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(QPen(ink, qMax(1.6, r.width() / 7), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter->setBrush(Qt::NoBrush);
    painter->drawPath(tick);
    painter->restore();
}

void ViewStyle::drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                            const QWidget *widget) const
{
    const auto *item = qstyleoption_cast<const QStyleOptionMenuItem *>(option);
    if (element == CE_MenuItem && item && item->checkType == QStyleOptionMenuItem::Exclusive) {
        // The caller's option is const, so the type is changed on a copy.
        QStyleOptionMenuItem check(*item);
        check.checkType = QStyleOptionMenuItem::NonExclusive;
        QProxyStyle::drawControl(element, &check, painter, widget);
        return;
    }
    QProxyStyle::drawControl(element, option, painter, widget);
}
