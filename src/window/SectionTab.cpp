/*
 * Draws a checkable-looking tab by hand: three child labels carry icon, title and count, while
 * paintEvent() paints the capsule, the count's pill and the focus ring beneath them. State changes
 * come in through setCount() and setSelected(); the first renews the text and geometry, the second
 * recolours through restyle(). The selection is set from outside, as a click does not change it
 * here. Labels and painting both take their colours from the current theme, the labels when
 * restyle() runs and the painting at each repaint.
 */
#include "SectionTab.h"

#include "Contrast.h"
#include "Numerals.h"
#include "TextStyles.h"
#include "ThemeColors.h"
#include "TintedIcon.h"
#include "ViewPalette.h"

#include <QFocusEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>

SectionTab::SectionTab(AppSection section, const QString &symbol, const QString &title, QWidget *parent)
    : QAbstractButton(parent), m_section(section), m_symbol(symbol), m_icon(new QLabel(this)),
      m_title(new QLabel(title, this)), m_countLabel(new QLabel(this))
{
    setText(title);
    setAccessibleName(title);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(16, 0, 16, 0);
    row->setSpacing(8);
    // Centred, each at its own height: the count's pill stays inside the capsule.
    row->addWidget(m_icon, 0, Qt::AlignVCenter);
    row->addWidget(m_title, 0, Qt::AlignVCenter);
    row->addWidget(m_countLabel, 0, Qt::AlignVCenter);
    m_title->setTextFormat(Qt::PlainText);
    QFont titleFont = TextStyles::font(TextStyles::Style::callout, font());
    titleFont.setWeight(QFont::DemiBold);
    m_title->setFont(titleFont);
    QFont countFont = TextStyles::font(TextStyles::Style::caption, font());
    countFont.setWeight(QFont::Bold);
    m_countLabel->setFont(countFont);
    m_countLabel->setAlignment(Qt::AlignCenter);
    m_countLabel->setContentsMargins(7, 1, 7, 1);
    m_countLabel->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // The whole capsule takes the clicks.
    for (QLabel *l : {m_icon, m_title, m_countLabel})
        l->setAttribute(Qt::WA_TransparentForMouseEvents);
    setFixedHeight(36);
    // Gives the label its first text, so that the layout has a real width to report before the tab
    // is first shown.
    setCount(0);
    // Called directly because m_selected starts as false, and setSelected(false) would return
    // before any colour was set.
    restyle();
}

// A longer number widens the label, for example from 9 to 10, so the parent layout is told to ask
// for the size hint again, and the pill is repainted around the new geometry.
void SectionTab::setCount(qint64 count)
{
    m_count = count;
    m_countLabel->setText(Numerals::number(count));
    updateGeometry();
    update();
}

void SectionTab::setSelected(bool selected)
{
    if (m_selected == selected)
        return;
    m_selected = selected;
    restyle();
}

void SectionTab::restyle()
{
    const ThemeColors &t = ThemeColors::current();
    // The selected title in the accent colour, deepened where the accent alone would not read on the glass.
    const QColor ink =
        ViewPalette::color(m_selected ? Contrast::readable(t.accent, t.glass, t.primaryInk) : t.primaryInk);
    for (QLabel *l : {m_title, m_countLabel}) {
        QPalette p = l->palette();
        p.setColor(QPalette::WindowText, ink);
        l->setPalette(p);
    }
    // The icon is as tall as the title's line. Its colour is part of the pixmap, so a change of
    // ink needs a new pixmap, where the labels need just a new palette.
    const int size = QFontMetrics(m_title->font()).height();
    m_icon->setPixmap(TintedIcon::pixmap(m_symbol, ink, size, devicePixelRatioF()));
    setAccessibleDescription(Numerals::number(m_count));
    update();
}

// The width comes from the row of labels with its margins and spacing, since the title and count
// are drawn by the labels and not by the button.
QSize SectionTab::sizeHint() const
{
    return {layout()->sizeHint().width(), 36};
}

void SectionTab::paintEvent(QPaintEvent *)
{
    const ThemeColors &t = ThemeColors::current();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The half-pixel inset puts a one-pixel outline on whole pixels, and the extra pixel at the
    // bottom leaves room for the shadow. At a height of 36 the capsule runs from 0.5 to 34.5, so
    // it is 34 high with a radius of 17, and the shadow shifted by 1 ends at 35.5.
    const QRectF capsule = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -1.5);
    if (m_selected) {
        QPainterPath shade;
        shade.addRoundedRect(capsule.translated(0, 1), capsule.height() / 2, capsule.height() / 2);
        p.fillPath(shade, QColor(0, 0, 0, 20));
        QPainterPath path;
        path.addRoundedRect(capsule, capsule.height() / 2, capsule.height() / 2);
        p.fillPath(path, ViewPalette::color(t.glass));
        // On the dark themes the glass is close to the group's chip colour: an accent edge marks the choice.
        if (AppThemes::isDark(AppThemes::current())) {
            p.setPen(QPen(ViewPalette::color(t.accent, 0.55), 1));
            p.setBrush(Qt::NoBrush);
            p.drawPath(path);
        }
    }
    // The pill follows the label's current place in the layout. Child widgets paint after their
    // parent, so the number lies on top of it.
    const QRectF badge = QRectF(m_countLabel->geometry());
    QPainterPath pill;
    pill.addRoundedRect(badge, badge.height() / 2, badge.height() / 2);
    p.fillPath(pill, m_selected ? ViewPalette::color(t.accent, 0.14) : ViewPalette::color(t.glass));
    // Only a focus the keyboard brought shows its ring: the window's first focus after a start is no choice.
    if (hasFocus() && m_keyboardFocus) {
        p.setPen(QPen(ViewPalette::color(t.accent, 0.6), 1.5));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(capsule.adjusted(1, 1, -1, -1), capsule.height() / 2 - 1, capsule.height() / 2 - 1);
    }
}

void SectionTab::focusInEvent(QFocusEvent *event)
{
    // The flag is decided anew each time focus arrives and is not reset when it leaves, which is
    // why paintEvent() also asks hasFocus().
    m_keyboardFocus = event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason;
    QAbstractButton::focusInEvent(event);
}
