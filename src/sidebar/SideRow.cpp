/*
 * Paints a clickable row by hand from its symbol, title, count and selection. The setters store a
 * value and ask for a repaint only when it differs; paintEvent then works out colours, fonts and
 * positions from the current theme, layout direction and size. The tinted symbol is kept between
 * paints: a palette or style change drops it, and a changed selection has it drawn again.
 */
#include "SideRow.h"

#include "Contrast.h"
#include "Icons.h"
#include "Numerals.h"
#include "TextStyles.h"
#include "ThemeColors.h"
#include "TintedIcon.h"
#include "ViewPalette.h"

#include <QEvent>
#include <QHash>
#include <QPainter>
#include <QPainterPath>

using namespace Qt::Literals::StringLiterals;

namespace {

constexpr int kHeight = 44;
// Height below the filled shape, left for its shadow. The size hints add it and paintEvent takes
// it off again, so they must stay in step.
constexpr int kShadowRoom = 2;
constexpr int kInset = 16;
constexpr int kIconFrame = 22;
constexpr int kSpacing = 12;

// Symbols the bundled icon theme has no picture for are drawn with a close relative. Only those are looked
// up here: a lookup walks the whole theme, and the others' pictures are usually kept drawn.
QString drawable(const QString &symbol)
{
    static const QHash<QString, QString> standIns{
        {u"clock.arrow.circlepath"_s, u"clock"_s},
        {u"archivebox"_s, u"folder"_s},
        {u"tray"_s, u"square"_s},
    };
    const auto standIn = standIns.constFind(symbol);
    if (standIn == standIns.constEnd() || !Icons::icon(symbol).isNull())
        return symbol;
    return *standIn;
}

} // namespace

SideRow::SideRow(const QString &symbol, const QString &title, QWidget *parent)
    : QAbstractButton(parent), m_symbol(symbol)
{
    setText(title);
    setAccessibleName(title);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void SideRow::setCount(qint64 count)
{
    if (count == m_count)
        return;
    m_count = count;
    // The count is painted apart from text(), so assistive tools learn it from the description.
    setAccessibleDescription(Numerals::number(count));
    update();
}

void SideRow::setSelected(bool selected)
{
    if (selected == m_selected)
        return;
    m_selected = selected;
    update();
}

// sizeHint and paintEvent both measure with this font, so the heavier weight of a selected row
// counts in both.
QFont SideRow::rowFont() const
{
    QFont f = TextStyles::font(TextStyles::Style::body, font());
    f.setWeight(m_selected ? QFont::DemiBold : QFont::Normal);
    return f;
}

QSize SideRow::sizeHint() const
{
    // Fixed parts take 2 * 16 + 22 + 12 + 4 = 70 pixels; the full-size title and the count come on
    // top.
    const QFontMetrics fm(rowFont());
    return {kInset * 2 + kIconFrame + kSpacing + fm.horizontalAdvance(text()) + 4 +
                fm.horizontalAdvance(Numerals::number(m_count)),
            kHeight + kShadowRoom};
}

QSize SideRow::minimumSizeHint() const
{
    // Only the insets and the symbol's frame, 54 pixels wide: a narrow column may squeeze the
    // title, which paintEvent shrinks and cuts.
    return {kInset * 2 + kIconFrame, kHeight + kShadowRoom};
}

void SideRow::changeEvent(QEvent *event)
{
    QAbstractButton::changeEvent(event);
    // The ink is baked into the pixmap, so a null one makes the next paint draw it in the new
    // colours.
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange)
        m_icon = {};
}

void SideRow::paintEvent(QPaintEvent *)
{
    const ThemeColors &t = ThemeColors::current();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(rect()).adjusted(0, 0, 0, -kShadowRoom);
    if (m_selected) {
        QPainterPath shape;
        shape.addRoundedRect(r, 14, 14);
        // Three copies lie 3, 2 and 1 pixels lower with strengths 0.06, 0.075 and 0.1; they
        // overlap into a shadow that is strongest close to the row.
        for (int i = 3; i > 0; --i)
            p.fillPath(shape.translated(0, i), ViewPalette::color(t.accent, 0.3 / (i + 2)));
        p.fillPath(shape, ViewPalette::color(t.accent));
    }
    if (hasFocus() && focusPolicy() != Qt::NoFocus) {
        p.setPen(QPen(ViewPalette::color(t.accent), 1.5));
        p.drawRoundedRect(r.adjusted(1, 1, -1, -1), 13, 13);
    }

    const QColor ink = ViewPalette::color(m_selected ? Contrast::inkOn(t.accent) : t.primaryInk);
    QFont f = rowFont();
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    QRectF inner = r.adjusted(kInset, 0, -kInset, 0);

    // Symbol, centred in its frame.
    if (m_icon.isNull() || m_iconSelected != m_selected) {
        m_icon = TintedIcon::pixmap(drawable(m_symbol), ink, 17, devicePixelRatioF());
        m_iconSelected = m_selected;
    }
    const QRectF iconFrame(rtl ? inner.right() - kIconFrame : inner.left(), inner.top(), kIconFrame,
                           inner.height());
    // Still null when no picture could be drawn: the frame then stays empty, the title keeps its
    // place, and the next paint tries again.
    if (!m_icon.isNull()) {
        // The pixmap has more pixels than this on a dense screen; centring needs the size in the
        // painter's own units.
        const QSizeF s = m_icon.deviceIndependentSize();
        p.drawPixmap(QPointF(iconFrame.center().x() - s.width() / 2, iconFrame.center().y() - s.height() / 2),
                     m_icon);
    }

    // The count at the trailing end, the title in between: shrunk to three quarters before it is cut short.
    const QString count = Numerals::number(m_count);
    QFontMetricsF fm(f);
    const qreal countW = fm.horizontalAdvance(count);
    const qreal titleW = inner.width() - kIconFrame - kSpacing - 4 - countW;
    QFont titleFont = f;
    const qreal wanted = fm.horizontalAdvance(text());
    // A title 200 wide with 170 free is set at 170 / 200 = 0.85 of the size; one 400 wide stops at
    // 0.75, still about 300, and is elided. A font sized in pixels has a pointSizeF() of -1 and is
    // left unscaled.
    if (wanted > titleW && titleW > 0 && f.pointSizeF() > 0)
        titleFont.setPointSizeF(f.pointSizeF() * qMax(0.75, titleW / wanted));
    const QString title = QFontMetricsF(titleFont).elidedText(text(), Qt::ElideRight, qMax(0.0, titleW));

    p.setPen(ink);
    p.setFont(f);
    const QRectF countRect(rtl ? inner.left() : inner.right() - countW, inner.top(), countW, inner.height());
    // Centred in a rectangle of exactly its own width, so the alignment needs no right-to-left
    // case.
    p.drawText(countRect, Qt::AlignVCenter | Qt::AlignHCenter, count);
    p.setFont(titleFont);
    const QRectF titleRect(rtl ? inner.left() + countW + 4 : inner.left() + kIconFrame + kSpacing,
                           inner.top(), qMax(0.0, titleW), inner.height());
    // Absolute: the painter reads left and right mirrored in a right-to-left row.
    p.drawText(titleRect, Qt::AlignVCenter | Qt::AlignAbsolute | (rtl ? Qt::AlignRight : Qt::AlignLeft),
               title);
}
