/*
 * Paints the head of a quadrant card by hand: the number badge at the leading edge, the icon and
 * the open count at the trailing edge, and two lines of text in the width left between them. The
 * setters store a value and ask for a repaint; a compact change also asks for a new layout,
 * because the size hints use the same badge sizes as the painting. Positions are worked out left
 * to right and mirrored one by one for right-to-left layouts.
 */
#include "QuadrantHeader.h"

#include "Contrast.h"
#include "L10n.h"
#include "Numerals.h"
#include "TextStyles.h"
#include "ThemeColors.h"
#include "TintedIcon.h"
#include "ViewPalette.h"

#include <QPainter>
#include <QStyle>

namespace {
constexpr int kBadge = 54, kCount = 44, kCompactBadge = 32, kCompactCount = 28, kSpacing = 14, kIcon = 24;

QString symbolOf(Quadrant q)
{
    switch (q) {
    case Quadrant::doNow:
        return QStringLiteral("bolt.fill");
    case Quadrant::plan:
        return QStringLiteral("calendar");
    case Quadrant::delegate:
        return QStringLiteral("person.2.fill");
    case Quadrant::drop:
        break;
    }
    // Reached from the drop case, which leaves the switch; with no default there, the function
    // still returns an icon for every value.
    return QStringLiteral("trash");
}
} // namespace

// The texts are looked up once and kept, so a header goes on showing the strings it was built
// with.
QuadrantHeader::QuadrantHeader(Quadrant quadrant, QWidget *parent)
    : QWidget(parent), m_quadrant(quadrant), m_title(L(Quadrants::titleKey(quadrant))),
      m_subtitle(L(Quadrants::subtitleKey(quadrant)))
{
    // The height is fixed to the size hint, so rowHeight() alone decides how tall the header is.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAccessibleName(m_title);
    setAccessibleDescription(m_subtitle);
}

void QuadrantHeader::setOpenCount(int count)
{
    if (count == m_count)
        return;
    m_count = count;
    update();
}

void QuadrantHeader::setCompact(bool compact)
{
    if (compact == m_compact)
        return;
    m_compact = compact;
    // The hints depend on m_compact; without this the layout would keep the old height.
    updateGeometry();
    update();
}

int QuadrantHeader::badge() const
{
    return m_compact ? kCompactBadge : kBadge;
}

int QuadrantHeader::countSide() const
{
    return m_compact ? kCompactCount : kCount;
}

int QuadrantHeader::rowHeight() const
{
    // The badge, or the title and the subtitle where they stand taller than a compact badge.
    QFont titleFont = TextStyles::font(TextStyles::Style::title3, font());
    titleFont.setWeight(QFont::Bold);
    // The 2 is the gap between the two lines and must match the one in paintEvent, or the text
    // block would not fit the row.
    return qMax(badge(), QFontMetrics(titleFont).height() + 2 + QFontMetrics(font()).height());
}

QSize QuadrantHeader::sizeHint() const
{
    // Follows the horizontal layout in paintEvent: 54 + 14 + 200 + 14 + 44 + 14 + 24 = 364 at
    // normal size, which leaves 200 for the text.
    return {badge() + kSpacing + 200 + kSpacing + countSide() + kSpacing + kIcon, rowHeight()};
}

QSize QuadrantHeader::minimumSizeHint() const
{
    return {badge() + kSpacing + 60 + kSpacing + countSide() + kSpacing + kIcon, rowHeight()};
}

void QuadrantHeader::paintEvent(QPaintEvent *)
{
    const ThemeColors &c = ThemeColors::current();
    const QColor tint = ViewPalette::color(c.tint(m_quadrant));
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRect all = rect();
    // Mirrors a left-to-right rectangle within the header: at a width of 364, a badge at x 0 and
    // 54 wide lands at x 310 in a right-to-left layout.
    auto place = [&](const QRect &r) { return QStyle::visualRect(layoutDirection(), all, r); };

    // Number badge: the digit on a disc of the tint, in the ink that reads there.
    const int kBadge = badge(), kCount = countSide();
    // From here kBadge and kCount are the locals above, which hide the file's constants and hold
    // the size for the current mode.
    const QRect badge = place(QRect(0, (height() - kBadge) / 2, kBadge, kBadge));
    p.setPen(Qt::NoPen);
    p.setBrush(tint);
    p.drawEllipse(badge);
    QFont number = font();
    number.setPixelSize(m_compact ? 17 : 26);
    number.setWeight(QFont::DemiBold);
    p.setFont(number);
    p.setPen(ViewPalette::color(Contrast::inkOn(c.tint(m_quadrant))));
    p.drawText(badge, Qt::AlignCenter, Numerals::number(Quadrants::number(m_quadrant)));

    // Icon, then the count badge, from the trailing edge.
    const int iconLeft = width() - kIcon;
    const QRect icon = place(QRect(iconLeft, (height() - kIcon) / 2, kIcon, kIcon));
    p.drawPixmap(icon, TintedIcon::pixmap(symbolOf(m_quadrant), tint, kIcon, devicePixelRatioF()));
    // For a width of 364: the icon starts at 340, the count at 340 - 14 - 44 = 282, and the text
    // runs from 68 for 282 - 14 - 68 = 200.
    const int countLeft = iconLeft - kSpacing - kCount;
    const QRect count = place(QRect(countLeft, (height() - kCount) / 2, kCount, kCount));
    p.setPen(Qt::NoPen);
    p.setBrush(ViewPalette::color(c.tint(m_quadrant), 0.12));
    p.drawEllipse(count);
    p.setFont(TextStyles::font(TextStyles::Style::headline, font()));
    p.setPen(tint);
    p.drawText(count, Qt::AlignCenter, Numerals::number(m_count));

    // Title block between them, cut with an ellipsis when it does not fit.
    const int textLeft = kBadge + kSpacing, textWidth = qMax(0, countLeft - kSpacing - textLeft);
    QFont titleFont = TextStyles::font(TextStyles::Style::title3, font());
    titleFont.setWeight(QFont::Bold);
    const QFont subFont = font();
    const QFontMetrics tm(titleFont), sm(subFont);
    const int block = tm.height() + 2 + sm.height();
    const int top = (height() - block) / 2;
    const Qt::Alignment align = Qt::AlignLeading | Qt::AlignVCenter;
    // place() mirrors the rectangles only; the leading alignment inside them follows the painter's
    // direction.
    p.setLayoutDirection(layoutDirection());
    p.setFont(titleFont);
    p.setPen(ViewPalette::color(c.primaryInk));
    p.drawText(place(QRect(textLeft, top, textWidth, tm.height())), align,
               tm.elidedText(m_title, Qt::ElideRight, textWidth));
    p.setFont(subFont);
    p.setPen(ViewPalette::color(c.secondaryInk));
    p.drawText(place(QRect(textLeft, top + tm.height() + 2, textWidth, sm.height())), align,
               sm.elidedText(m_subtitle, Qt::ElideRight, textWidth));
}
