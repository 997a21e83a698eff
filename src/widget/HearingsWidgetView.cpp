/*
 * Paints the hearings directly, without child widgets. The constructor fixes the rows, texts and
 * theme, so a repaint shows the same content and a new entry needs a new view. paintEvent() works
 * downwards from the header to either the line for no hearings or the rows, moving on by the
 * height paintRow() returns. Positions are computed for left-to-right reading and mirrored just
 * before drawing.
 */
#include "HearingsWidgetView.h"

#include "L10n.h"
#include "ThemeColors.h"
#include "TintedIcon.h"
#include "ViewPalette.h"
#include "WidgetLook.h"

#include <QPainter>
#include <QPainterPath>
#include <QStyle>

namespace {
// Separates the icon from the title, the header from what follows, and one row from the next.
constexpr int spacing = 6;
constexpr int rowPadding = 6;
constexpr int columnGap = 8;
} // namespace

HearingsWidgetView::HearingsWidgetView(const HEntry &entry, WidgetFamily family, QWidget *parent)
    : QWidget(parent), m_family(family), m_rows(HearingsLayout::rows(entry.items, family)),
      m_theme(AppThemes::current()), m_header(L(QStringLiteral("w.hearings"))),
      m_none(L(QStringLiteral("w.none")))
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

// A row adds two to four strings, since an absent time or subject is left out rather than added
// empty.
QStringList HearingsWidgetView::texts() const
{
    QStringList out{m_header};
    if (m_rows.isEmpty())
        out.append(m_none);
    for (const HearingRow &r : m_rows) {
        out.append(r.day);
        if (!r.time.isEmpty())
            out.append(r.time);
        out.append(r.number);
        if (r.subject)
            out.append(*r.subject);
    }
    return out;
}

void HearingsWidgetView::paintEvent(QPaintEvent *)
{
    const ThemeColors &colors = ThemeColors::of(m_theme);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Leaves a rectangle as it is for left-to-right and mirrors it within the widget for
    // right-to-left: in a width of 200, an icon 12 wide at x = 0 moves to x = 188.
    auto place = [&](const QRect &r) { return QStyle::visualRect(layoutDirection(), rect(), r); };

    const QFont headerFont = WidgetLook::caption(font(), QFont::Bold);
    const QFontMetrics hm(headerFont);
    const int icon = hm.ascent();
    const int headerHeight = qMax(icon, hm.height());
    p.drawPixmap(place(QRect(0, (headerHeight - icon) / 2, icon, icon)),
                 TintedIcon::pixmap(QStringLiteral("building.columns.fill"),
                                    ViewPalette::color(colors.accent), icon, devicePixelRatioF()));
    const int textLeft = icon + spacing;
    // A widget narrower than the icon and its gap gets a width of zero here, not a negative one.
    const QRect headerRect = place(QRect(textLeft, 0, qMax(0, width() - textLeft), headerHeight));
    p.setFont(headerFont);
    p.setPen(ViewPalette::color(colors.primaryInk));
    p.drawText(headerRect, Qt::AlignVCenter | Qt::AlignLeading | Qt::TextSingleLine,
               hm.elidedText(m_header, Qt::ElideRight, headerRect.width()));

    int top = headerHeight + spacing;
    if (m_rows.isEmpty()) {
        // Three flexible spaces share the rest: before the line, after it and at the end of the column.
        const QFont f = WidgetLook::caption(font());
        const QFontMetrics fm(f);
        // With a height of 120, a top of 20 and a line of 14, 120 - 20 - 14 - 12 = 74 is free, and
        // the line starts at 20 + 6 + 24 = 50. When too little room is left, free is zero.
        const int free = qMax(0, height() - top - fm.height() - 2 * spacing);
        const QRect line = place(QRect(0, top + spacing + free / 3, width(), fm.height()));
        p.setFont(f);
        p.setPen(ViewPalette::color(colors.secondaryInk));
        p.drawText(line, Qt::AlignVCenter | Qt::AlignLeading | Qt::TextSingleLine,
                   fm.elidedText(m_none, Qt::ElideRight, line.width()));
        return;
    }
    for (const HearingRow &row : m_rows) {
        // A row that starts inside the widget is drawn even if its lower part is cut off; the
        // first one starting at or below the bottom edge ends the loop.
        if (top >= height())
            break;
        top += paintRow(p, row, top) + spacing;
    }
}

int HearingsWidgetView::paintRow(QPainter &p, const HearingRow &row, int top)
{
    const ThemeColors &colors = ThemeColors::of(m_theme);
    auto place = [&](const QRect &r) { return QStyle::visualRect(layoutDirection(), rect(), r); };
    const QFont dayFont = WidgetLook::caption(font(), QFont::Bold);
    const QFont timeFont = WidgetLook::caption2(font());
    const QFont numberFont = WidgetLook::caption(font(), QFont::DemiBold);
    const QFont subjectFont = WidgetLook::caption2(font());
    const QFontMetrics dm(dayFont), tm(timeFont), nm(numberFont), sm(subjectFont);

    const int dateHeight = dm.height() + (row.time.isEmpty() ? 0 : tm.height());
    const int caseHeight = nm.height() + (row.subject ? sm.height() : 0);
    // The taller column sets the height. With lines of 14 for day and number and 13 for time and
    // subject, a full row takes 12 + 27 = 39, and one with neither time nor subject 12 + 14 = 26.
    const int height = rowPadding * 2 + qMax(dateHeight, caseHeight);

    QPainterPath background;
    background.addRoundedRect(QRectF(0, top, width(), height), 8, 8);
    // Filled before the texts, which it would otherwise cover.
    p.fillPath(background, ViewPalette::color(colors.accent, 0.07));

    // The width depends on the size alone, so the case numbers line up from row to row even where
    // a time is missing.
    const int dateWidth = HearingsLayout::dateColumnWidth(m_family);
    int y = top + rowPadding;
    const QRect day = place(QRect(rowPadding, y, dateWidth, dm.height()));
    p.setFont(dayFont);
    p.setPen(ViewPalette::color(colors.primaryInk));
    p.drawText(day, Qt::AlignVCenter | Qt::AlignLeading | Qt::TextSingleLine,
               dm.elidedText(row.day, Qt::ElideRight, dateWidth));
    if (!row.time.isEmpty()) {
        const QRect time = place(QRect(rowPadding, y + dm.height(), dateWidth, tm.height()));
        p.setFont(timeFont);
        p.setPen(ViewPalette::color(row.today ? colors.tint(Quadrant::doNow) : colors.accent));
        p.drawText(time, Qt::AlignVCenter | Qt::AlignLeading | Qt::TextSingleLine,
                   tm.elidedText(row.time, Qt::ElideRight, dateWidth));
    }

    // In the medium size this is 6 + 64 + 8 = 78, which leaves 300 - 6 - 78 = 216 for the case in
    // a widget 300 wide.
    const int left = rowPadding + dateWidth + columnGap;
    const int caseWidth = qMax(0, width() - rowPadding - left);
    const QRect number = place(QRect(left, y, caseWidth, nm.height()));
    p.setFont(numberFont);
    p.setPen(ViewPalette::color(colors.primaryInk));
    p.drawText(number, Qt::AlignVCenter | Qt::AlignLeading | Qt::TextSingleLine,
               nm.elidedText(row.number, Qt::ElideRight, caseWidth));
    if (row.subject) {
        const QRect subject = place(QRect(left, y + nm.height(), caseWidth, sm.height()));
        p.setFont(subjectFont);
        p.setPen(ViewPalette::color(colors.secondaryInk));
        p.drawText(subject, Qt::AlignVCenter | Qt::AlignLeading | Qt::TextSingleLine,
                   sm.elidedText(*row.subject, Qt::ElideRight, caseWidth));
    }
    // Excludes the gap below the row, which the caller adds.
    return height;
}
