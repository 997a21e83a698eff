/*
 * Lays out and paints the drop bar by hand, with no layout object for its buttons. Whether the bar
 * is stacked follows from its width and the buttons' size hints, and the text width, hint lines,
 * heights and button places all follow from that. So a change to one measure has to be carried
 * through isStacked(), textWidth() and sizeHint() alike. placeButtons() runs after a resize, a new
 * hint limit or a change of direction, while paintEvent() works out the status and text rectangles
 * afresh each time.
 */
#include "DropBar.h"

#include "CasePainting.h"
#include "L10n.h"
#include "PillButton.h"
#include "ThemeColors.h"
#include "ViewPalette.h"

#include <QEvent>
#include <QPainter>
#include <QPainterPath>
#include <QResizeEvent>

using namespace Qt::Literals::StringLiterals;
using CasePainting::Style;

namespace {
constexpr int inset = 14, spacing = 14, status = 46, radius = 18, minGap = 8, rowSpacing = 8;
// Below this width for the text beside the buttons, the buttons go on a line of their own under it.
constexpr int stackBelow = 360;
} // namespace

DropBar::DropBar(QWidget *parent) : QWidget(parent)
{
    setObjectName(u"dropBar"_s);
    const struct
    {
        const char16_t *icon;
        const char16_t *key;
        bool filled;
    } pills[] = {{u"link", u"act.link", false},
                 {u"doc.on.clipboard", u"act.text", false},
                 {u"folder", u"act.file", false},
                 {u"square.and.pencil", u"act.manual", true}};
    for (const auto &pill : pills) {
        auto *b =
            new PillButton(QString::fromUtf16(pill.icon), L(QString::fromUtf16(pill.key)), pill.filled, this);
        // button() finds a button by this name, and the page connects its actions by the same
        // keys.
        b->setObjectName(QString::fromUtf16(pill.key));
        m_buttons.append(b);
    }
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    connect(&m_spinner, &FrameTimer::timeout, this, [this] {
        // Twelve steps of 30° make a full turn, so step 11 is followed by 0. Only the status
        // square is repainted.
        m_spin = (m_spin + 1) % 12;
        update(statusRect().toAlignedRect());
    });
}

void DropBar::setBusy(bool busy)
{
    if (busy == m_busy)
        return;
    m_busy = busy;
    if (busy)
        m_spinner.start();
    else
        m_spinner.stop();
    update();
}

void DropBar::setDropOn(bool on)
{
    if (on == m_dropOn)
        return;
    m_dropOn = on;
    update();
}

QString DropBar::title() const
{
    return L(m_busy ? u"dz.busy"_s : u"dz.title"_s);
}

QString DropBar::hint() const
{
    return L(u"dz.hint"_s);
}

PillButton *DropBar::button(const QString &key) const
{
    for (PillButton *b : m_buttons)
        if (b->objectName() == key)
            return b;
    return nullptr;
}

qreal DropBar::textBlockHeight(int hintLines) const
{
    const QFontMetricsF title(CasePainting::font(Style::headline)), hint(CasePainting::font(Style::callout));
    return title.height() + 2 + hintLines * hint.height();
}

bool DropBar::isStacked(int barWidth) const
{
    // With buttons 400 wide in all, the other parts take 14 + 46 + 14 + 14 + 8 + 14 = 110, so a
    // bar narrower than 400 + 110 + 360 = 870 is stacked.
    return barWidth - inset - status - spacing - buttonsWidth() - spacing - minGap - inset < stackBelow;
}

qreal DropBar::textWidth(int barWidth) const
{
    // These are the same parts isStacked() takes off, so text beside the buttons has at least
    // stackBelow. Stacked, a bar of 500 leaves 500 - 88 = 412; a tiny bar gives 0, not a negative
    // width.
    const int buttons = isStacked(barWidth) ? 0 : buttonsWidth() + spacing + minGap;
    return std::max<qreal>(0, barWidth - inset - status - spacing - buttons - inset);
}

int DropBar::buttonHeight() const
{
    int h = 0;
    for (PillButton *b : m_buttons)
        h = std::max(h, b->sizeHint().height());
    return h;
}

QList<QList<PillButton *>> DropBar::buttonRows(int barWidth) const
{
    if (!isStacked(barWidth))
        return {m_buttons};
    // Under the text the buttons fill lines as wide as the bar, in order; a language with long titles takes
    // two lines rather than push the first button out of the bar.
    const int room = barWidth - 2 * inset;
    QList<QList<PillButton *>> rows{{}};
    int used = 0;
    for (PillButton *b : m_buttons) {
        const int w = b->sizeHint().width();
        // With room for 300 and buttons of 120, 100 and 90, the first two take 120 + 14 + 100 =
        // 234; the third would make 338 and starts a new line. The test for an empty line lets a
        // button wider than the room still have a line, without leaving a blank one before it.
        if (!rows.last().isEmpty() && used + spacing + w > room) {
            rows.append(QList<PillButton *>());
            used = 0;
        }
        used += (rows.last().isEmpty() ? 0 : spacing) + w;
        rows.last().append(b);
    }
    return rows;
}

int DropBar::buttonsHeight(int barWidth) const
{
    const qsizetype rows = buttonRows(barWidth).size();
    return int(rows) * buttonHeight() + int(rows - 1) * rowSpacing;
}

qreal DropBar::topHeight(int barWidth) const
{
    // Rounded up, so that the cast to int in heightForWidth() cuts nothing off the text.
    return std::ceil(std::max<qreal>({status, textBlockHeight(hintLines(barWidth)), 32}));
}

int DropBar::hintLines(int width) const
{
    if (m_hintLines == 0)
        return 0;
    const CasePainting::Wrapped w = CasePainting::wrap(hint(), TextFace(CasePainting::font(Style::callout)),
                                                       textWidth(width), m_hintLines);
    // A hint that wraps to one line still gets two where the limit allows: with a limit of 4 one
    // line counts as 2, with a limit of 1 it stays 1.
    return std::clamp(int(w.lines.size()), std::min(2, m_hintLines), m_hintLines);
}

bool DropBar::isHintCut() const
{
    // A hint that is not shown counts as cut, so the tool tip carries it.
    if (m_hintLines == 0)
        return true;
    return CasePainting::wrap(hint(), TextFace(CasePainting::font(Style::callout)), textWidth(width()),
                              m_hintLines)
        .isCut();
}

void DropBar::setHintLines(int lines)
{
    lines = std::clamp(lines, 0, int(maxHintLines));
    if (lines == m_hintLines)
        return;
    m_hintLines = lines;
    // Comes after m_hintLines is set, since isHintCut() wraps to that limit.
    setToolTip(isHintCut() ? hint() : QString());
    placeButtons();
    updateGeometry();
    update();
}

int DropBar::heightForWidth(int width) const
{
    // Stacked with a top part of 46 and one line of buttons 30 high, the bar is 46 + 14 + 30 + 28
    // = 118 high.
    const int buttons = isStacked(width) ? spacing + buttonsHeight(width) : 0;
    return int(topHeight(width)) + buttons + 2 * inset;
}

int DropBar::buttonsWidth() const
{
    int w = 0;
    for (PillButton *b : m_buttons)
        w += b->sizeHint().width() + spacing;
    // The loop adds a gap after the last button too; it is taken off here.
    return w - spacing;
}

QSize DropBar::sizeHint() const
{
    // This leaves 240 for the text, less than stackBelow, so the height returned is that of a
    // stacked bar until the widget is at least 120 wider.
    const int w = inset + status + spacing + 240 + minGap + spacing + buttonsWidth() + inset;
    return {w, heightForWidth(std::max(w, width()))};
}

QSize DropBar::minimumSizeHint() const
{
    // Narrower, the buttons go below the text.
    int widest = 0;
    for (PillButton *b : m_buttons)
        widest = std::max(widest, b->sizeHint().width());
    // Wide enough for the status with 80 of text, and for the widest button on a line of its own.
    const int w = std::max(inset + status + spacing + 80 + inset, inset + widest + inset);
    return {w, heightForWidth(std::max(w, width()))};
}

QRectF DropBar::statusRect() const
{
    // In a stacked bar the circle is centred on the text part at the top, otherwise on the whole
    // height. textRect() uses the same middle, which keeps the two level.
    const qreal middle = isStacked(width()) ? inset + topHeight(width()) / 2 : height() / 2.0;
    const QRectF r(inset, middle - status / 2.0, status, status);
    return CasePainting::mirrored(r, rect(), layoutDirection() == Qt::RightToLeft);
}

QRectF DropBar::textRect() const
{
    const qreal left = inset + status + spacing;
    const qreal h = textBlockHeight(hintLines(width()));
    const qreal middle = isStacked(width()) ? inset + topHeight(width()) / 2 : height() / 2.0;
    const QRectF r(left, middle - h / 2, textWidth(width()), h);
    return CasePainting::mirrored(r, rect(), layoutDirection() == Qt::RightToLeft);
}

void DropBar::placeButtons()
{
    const bool stacked = isStacked(width());
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const int h = buttonHeight();
    // Stacked lines are measured up from the bottom edge, so any spare height falls between the
    // text and the buttons.
    qreal top = stacked ? height() - inset - buttonsHeight(width()) : (height() - h) / 2.0;
    for (const QList<PillButton *> &row : buttonRows(width())) {
        // Starting one gap below zero leaves gaps only between buttons: widths of 100 and 80 give
        // -14 + 114 + 94 = 194.
        int rowWidth = -spacing;
        for (PillButton *b : row)
            rowWidth += b->sizeHint().width() + spacing;
        // Each line ends at the bar's trailing edge.
        int x = width() - inset - rowWidth;
        for (PillButton *b : row) {
            const QSize s = b->sizeHint();
            const QRectF r(x, top + (h - s.height()) / 2.0, s.width(), s.height());
            // Positions are worked out left to right and then mirrored as a whole, so right to
            // left the first button of a line is the rightmost.
            b->setGeometry(CasePainting::mirrored(r, rect(), rtl).toRect());
            x += s.width() + spacing;
        }
        top += h + rowSpacing;
    }
}

void DropBar::resizeEvent(QResizeEvent *event)
{
    placeButtons();
    // Where even the most lines cannot hold the hint, its whole text is one pointer rest away.
    setToolTip(isHintCut() ? hint() : QString());
    // Both widths come from the event because width() already gives the new one here.
    const int now = event->size().width(), before = event->oldSize().width();
    if (hintLines(now) != hintLines(before) || isStacked(now) != isStacked(before))
        updateGeometry();
}

void DropBar::changeEvent(QEvent *event)
{
    // The buttons are placed by hand, so nothing else would move them to the other side.
    if (event->type() == QEvent::LayoutDirectionChange)
        placeButtons();
    QWidget::changeEvent(event);
}

void DropBar::paintEvent(QPaintEvent *)
{
    const ThemeColors &t = ThemeColors::current();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setLayoutDirection(layoutDirection());
    const QColor accent = ViewPalette::color(t.accent);

    // Surface with a dashed border drawn inside the shape: dashes of 6 and gaps of 5 at any width.
    const qreal border = m_dropOn ? 2 : 1.2;
    // A stroke lies half on each side of its path. With a border of 2 the path moves in by 1 and
    // its radius drops to 17, so the outer edge keeps the radius of 18.
    const QRectF inside = QRectF(rect()).adjusted(border / 2, border / 2, -border / 2, -border / 2);
    QPainterPath surface;
    surface.addRoundedRect(inside, radius - border / 2, radius - border / 2);
    p.fillPath(surface, m_dropOn ? ViewPalette::color(t.accent, 0.08) : ViewPalette::color(t.glass));
    QPen pen(m_dropOn ? accent : ViewPalette::color(t.line), border);
    // Dash lengths are counted in pen widths: at a border of 2 the pattern is 3 and 2.5, drawn as
    // 6 and 5.
    pen.setDashPattern({6 / border, 5 / border});
    p.strokePath(surface, pen);

    // Status: the document icon, or a spinner while acts are read.
    const QRectF circle = statusRect();
    p.setPen(Qt::NoPen);
    p.setBrush(ViewPalette::color(t.accent, 0.12));
    p.drawEllipse(circle);
    if (m_busy) {
        const QPointF c = circle.center();
        for (int i = 0; i < 12; ++i) {
            // The bar numbered m_spin is opaque and the ones after it are fainter in turn: at step
            // 3, bar 3 has opacity 1, bar 4 about 0.93 and bar 2, the last, about 0.27. Adding 12
            // keeps the remainder from going negative.
            const qreal fade = ((i - m_spin + 12) % 12) / 12.0;
            p.save();
            p.translate(c);
            p.rotate(i * 30);
            p.setBrush(ViewPalette::color(t.secondaryInk, 0.2 + 0.8 * (1 - fade)));
            p.drawRoundedRect(QRectF(-1.25, -10, 2.5, 5.5), 1.25, 1.25);
            p.restore();
        }
    } else {
        CasePainting::drawIcon(p, circle.adjusted(12, 12, -12, -12), u"doc.badge.plus"_s, accent);
    }

    const QRectF text = textRect();
    // The height drawn places the hint below; the gap of 2 is the one textBlockHeight() counts.
    const qreal titleHeight = CasePainting::drawText(
        p, text.topLeft(), text.width(), title(), TextFace(CasePainting::font(Style::headline)),
        ViewPalette::color(t.primaryInk), 1, 0, QColor(), CasePainting::Reading::byLayout);
    if (m_hintLines > 0)
        CasePainting::drawText(p, QPointF(text.left(), text.top() + titleHeight + 2), text.width(), hint(),
                               TextFace(CasePainting::font(Style::callout)),
                               ViewPalette::color(t.secondaryInk), m_hintLines, 0, QColor(),
                               CasePainting::Reading::byLayout);
}
