/*
 * Paints a drop target and passes dropped URLs to the handler its owner has set. A drag that is
 * accepted on entry lights the zone; leaving or dropping puts the light out, and both go through
 * setDropOn(), which repaints on a change. The handler's answer decides whether the drop is
 * accepted, and without a handler a drop is ignored.
 */
#include "PostponeDropZone.h"

#include "FileDrop.h"
#include "L10n.h"
#include "TextStyles.h"
#include "ThemeColors.h"
#include "TintedIcon.h"
#include "ViewPalette.h"

#include <QDragEnterEvent>
#include <QMimeData>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>

using namespace Qt::Literals::StringLiterals;

PostponeDropZone::PostponeDropZone(QWidget *parent) : QWidget(parent)
{
    setObjectName(u"dropZone"_s);
    setAcceptDrops(true);
    setFixedHeight(96);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAccessibleName(L(u"pp.drop"_s));
}

void PostponeDropZone::setDropOn(bool on)
{
    if (on == m_dropOn)
        return;
    m_dropOn = on;
    update();
}

void PostponeDropZone::paintEvent(QPaintEvent *)
{
    const ThemeColors &t = ThemeColors::current();
    const QColor accent = ViewPalette::color(t.accent);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);

    // The outline is drawn inside the shape.
    const qreal pen = 1.5;
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()).adjusted(pen / 2, pen / 2, -pen / 2, -pen / 2), 12, 12);
    p.fillPath(shape, m_dropOn ? ViewPalette::color(t.accent, 0.08) : ViewPalette::color(t.field));
    QPen dashed(m_dropOn ? accent : ViewPalette::color(t.line), pen);
    dashed.setDashPattern({5 / pen, 4 / pen}); // 5 on, 4 off, counted in pen widths
    p.setPen(dashed);
    p.drawPath(shape);

    const QFont iconFont = TextStyles::font(TextStyles::Style::title2, font());
    const int iconSize = QFontMetrics(iconFont).height();
    const QFont callout = TextStyles::font(TextStyles::Style::callout, font());
    const QString hint = L(u"pp.drop"_s);
    // Measured with the same width and flags as the drawing below, so both wrap the hint alike.
    const QRect textBox = QFontMetrics(callout).boundingRect(rect().adjusted(12, 0, -12, 0),
                                                             Qt::AlignHCenter | Qt::TextWordWrap, hint);
    const int total = iconSize + 6 + textBox.height();
    // Icon, gap and hint are centred as one block: with an icon of 24 and a hint of 18 the total
    // is 48, so in a height of 96 the icon starts at 24 and the hint at 54.
    const int top = (height() - total) / 2;
    p.drawPixmap(QRect((width() - iconSize) / 2, top, iconSize, iconSize),
                 TintedIcon::pixmap(u"arrow.down.doc"_s, accent, iconSize, devicePixelRatioF()));
    p.setFont(callout);
    p.setPen(ViewPalette::color(t.secondaryInk));
    p.drawText(QRect(12, top + iconSize + 6, width() - 24, textBox.height()),
               Qt::AlignHCenter | Qt::TextWordWrap, hint);
}

void PostponeDropZone::dragEnterEvent(QDragEnterEvent *event)
{
    if (FileDrop::acceptCopy(event))
        setDropOn(true);
}

void PostponeDropZone::dragMoveEvent(QDragMoveEvent *event)
{
    FileDrop::acceptCopy(event);
}

void PostponeDropZone::dragLeaveEvent(QDragLeaveEvent *event)
{
    setDropOn(false);
    event->accept();
}

void PostponeDropZone::dropEvent(QDropEvent *event)
{
    // A drop is not followed by a leave event, so the highlight is cleared here, whatever becomes
    // of the drop.
    setDropOn(false);
    if (!FileDrop::takes(event) || !m_handler) {
        event->ignore();
        return;
    }
    // The handler closes the popover this zone lives in; the event outlives it.
    const QList<QUrl> urls = event->mimeData()->urls();
    // The handler is a member of this zone, so it must not destroy the zone while it runs; closing
    // with deleteLater() keeps to that. Nothing after the call reads the zone's members.
    if (m_handler(urls)) {
        // The action is set by hand and then accepted; acceptProposedAction() would put back the
        // action the source proposed, which may be a move.
        event->setDropAction(Qt::CopyAction);
        event->accept();
    } else {
        event->ignore();
    }
}
