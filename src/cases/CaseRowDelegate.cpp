/*
 * Lays out, measures and paints the rows of the hearings table. Geometry::of places the columns
 * for measuring, painting, the number editor and the tool tips alike, so a change there reaches
 * all four. Measured heights are kept per case with the width and content they were taken for;
 * sizeHint just reads them or falls back to an estimate, and measure does the costly work. The
 * texts of painted rows sit in a second table. Both tables depend on the day and the language, so
 * beginLayout has to run before a layout to drop them when either has changed.
 */
#include "CaseRowDelegate.h"

#include "CaseListModel.h"
#include "CaseListView.h"
#include "CasePainting.h"
#include "Clock.h"
#include "Col.h"
#include "Contrast.h"
#include "L10n.h"
#include "Numerals.h"
#include "ThemeColors.h"
#include "ViewPalette.h"

#include <QAbstractItemView>
#include <QGuiApplication>
#include <QHelpEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>

#include <algorithm>
#include <utility>

using namespace Qt::Literals::StringLiterals;
using CasePainting::Style;

namespace {

// The lead inset leaves room for the urgency bar, which paintRow draws 6 to 10 from the leading
// edge; the text starts at 18.
constexpr qreal leadInset = 18, trailInset = 12, vInset = 12, radius = 14;
constexpr qreal lineGap = 2;  // between the lines of the date cell
constexpr qreal stackGap = 3; // between the lines of the other columns
constexpr qreal buttonSize = 28, ellipsisWidth = 30, buttonGap = 4;

// Fonts of the row, made once per paint or measure.
struct Fonts
{
    TextFace headline{CasePainting::font(Style::headline)};
    TextFace callout{CasePainting::font(Style::callout)};
    TextFace calloutMedium{CasePainting::font(Style::callout, QFont::Medium)};
    TextFace caption{CasePainting::font(Style::caption)};
    TextFace captionBold{CasePainting::font(Style::caption, QFont::Bold)};
    TextFace caption2{CasePainting::font(Style::caption2)};
    TextFace caption2Bold{CasePainting::font(Style::caption2, QFont::Bold)};
    TextFace number{CasePainting::font(Style::body, QFont::DemiBold)};
};

// The reference is to one static object that is overwritten when the application font changes.
// Rebuilding the fonts leaves the measured heights alone; clearHeights is what drops those.
const Fonts &fonts()
{
    // Rebuilt when the application font changes (the fonts follow its size).
    static QFont base;
    static Fonts cached;
    if (!(base == QGuiApplication::font())) {
        base = QGuiApplication::font();
        cached = Fonts();
    }
    return cached;
}

QString partyText(const CaseRow::Party &party)
{
    return party.label + party.value;
}

// Must add up the same lines, in the same fonts and with the same gaps, as the date cell in
// paintRow. The height of a capsule comes from its font and not its text, so placeholder dates
// measure the same as real ones.
qreal dateCellHeight(const CaseRow &row, const Fonts &f)
{
    if (!row.hasHearing)
        return f.callout.height();
    const QSizeF badge = CasePainting::capsuleSize(row.badge, f.caption2Bold.font());
    qreal h = std::max(f.headline.height(), badge.height());
    h += lineGap + f.caption.height();
    if (!row.time.isEmpty())
        h += lineGap + f.calloutMedium.height();
    if (!row.room.isEmpty())
        h += lineGap + f.caption.height();
    if (!row.postponed.isEmpty())
        h += lineGap + f.caption2.height();
    return h;
}

// The lines each text of a row may take: fewer where the subject, the judge and the parties share one column,
// so that a small screen still shows a few rows; what is cut is in the row's tool tip.
struct Lines
{
    int subject, judge, party;
    static Lines of(bool stacked) { return stacked ? Lines{2, 1, 1} : Lines{3, 2, 2}; }
};

// Label and value are measured as one text because they are painted and wrapped as one. The gap
// added after the last party is taken off again; with no parties there is one line, for the dash.
qreal partiesHeight(const CaseRow &row, const Fonts &f, qreal width, int lines)
{
    if (row.parties.isEmpty())
        return f.callout.height();
    qreal h = 0;
    for (const CaseRow::Party &party : row.parties)
        h += CasePainting::textHeight(partyText(party), f.callout, width, lines) + stackGap;
    return h - stackGap;
}

} // namespace

// Places the columns from left to right and mirrors the result at the end if needed. Widths depend
// on the item's width alone, so contentHeight can ask for them before the height is known.
CaseRowDelegate::Geometry CaseRowDelegate::Geometry::of(const QRect &item, Qt::LayoutDirection direction)
{
    Geometry g;
    // The strip of `gap` below the surface belongs to the item but is left unpainted; measure and
    // headerHeight include it in their heights.
    g.surface = QRectF(item).adjusted(0, 0, 0, -gap);
    const qreal left = g.surface.left() + leadInset;
    const qreal top = g.surface.top() + vInset;
    const qreal height = std::max<qreal>(0, g.surface.height() - 2 * vInset);
    const qreal inner = g.surface.width() - leadInset - trailInset;
    qreal x = left;
    // Moves x on by the column and one spacing, so the calls have to follow the order of the
    // columns on the screen.
    auto take = [&](qreal width) {
        const QRectF r(x, top, width, height);
        x += width + Col::spacing;
        return r;
    };
    // Six columns with five spacings between them, the two flexible ones at their least width.
    const qreal wide =
        Col::date + Col::number + Col::judge + Col::actions + 5 * Col::spacing + 2 * Col::minFlex;
    if (inner >= wide) {
        // What the fixed columns and spacings leave is halved between subject and parties. With
        // inner 100 above `wide`, both get minFlex + 50.
        const qreal flex = (inner - (wide - 2 * Col::minFlex)) / 2;
        g.date = take(Col::date);
        g.number = take(Col::number);
        g.subject = take(flex);
        g.judge = take(Col::judge);
        g.parties = take(flex);
    } else {
        // Too narrow for five columns side by side: the subject, the judge and the parties go one under the
        // other in one column, which the date and the number columns give width to, down to their least.
        g.stacked = true;
        qreal date = Col::date, number = Col::number;
        // How much the shared column lacks to reach 2 * minFlex; four columns have three spacings.
        // Zero or less means that nothing has to be given up.
        qreal missing = 2 * Col::minFlex - (inner - (date + number + Col::actions + 3 * Col::spacing));
        for (auto [column, least] :
             {std::pair{&date, qreal(Col::leastDate)}, std::pair{&number, qreal(Col::leastNumber)}}) {
            // The date gives first, then the number. If 30 is missing and the date can spare 20,
            // the date gives 20 and the number the other 10. The clamp needs the least width to be
            // no larger than the column's usual one.
            const qreal give = std::clamp<qreal>(missing, 0, *column - least);
            *column -= give;
            missing -= give;
        }
        g.date = take(date);
        g.number = take(number);
        // At least 40 is kept for text even when the view is narrower than that allows; the
        // columns then run past the inner width.
        const qreal text = std::max<qreal>(40, inner - (date + number + Col::actions + 3 * Col::spacing));
        g.subject = take(text);
        // Three names for the same rectangle: the vertical offsets within it depend on the texts,
        // so paintRow works them out.
        g.judge = g.subject;
        g.parties = g.subject;
    }
    // The columns before it use up the inner width, so this one ends at the trailing inset, unless
    // the minimum of 40 applied.
    const QRectF actions = take(Col::actions);
    g.ellipsis = QRectF(actions.right() - ellipsisWidth, top, ellipsisWidth, buttonSize);
    g.plus = QRectF(g.ellipsis.left() - buttonGap - buttonSize, top, buttonSize, buttonSize);
    // Mirrored within the surface, which swaps the insets as well. Only horizontal positions
    // change, so heights hold for both directions.
    if (direction == Qt::RightToLeft)
        for (QRectF *r : {&g.date, &g.number, &g.subject, &g.judge, &g.parties, &g.plus, &g.ellipsis})
            *r = CasePainting::mirrored(*r, g.surface, true);
    return g;
}

CaseRowDelegate::CaseRowDelegate(QObject *parent)
    : QStyledItemDelegate(parent), m_day(Clock::today()), m_lang(Langs::current())
{
}

void CaseRowDelegate::beginLayout()
{
    const QDate day = Clock::today();
    const Lang lang = Langs::current();
    // The cached rows hold words such as "today" and "tomorrow" and are looked up by case and
    // content alone, so a new day or language would go unnoticed without this.
    if (day != m_day || lang != m_lang)
        clearHeights();
    m_day = day;
    m_lang = lang;
}

// The sum and count go together with the heights they describe; until something is measured again,
// estimate falls back to its three-line guess.
void CaseRowDelegate::clearHeights()
{
    m_heights.clear();
    m_rows.clear();
    m_measuredSum = m_measuredCount = 0;
}

// Returns a reference into the table, good until the next call that inserts or clears, so use it
// before asking for another row. An entry with other content is replaced by the insert, as the
// table is keyed by case id.
const CaseRow &CaseRowDelegate::rowOf(const CourtCase &c, size_t content) const
{
    auto it = m_rows.find(c.id);
    if (it == m_rows.end() || it->content != content) {
        // A few screens of rows are plenty; scrolling far starts the table over.
        if (m_rows.size() > 500)
            m_rows.clear();
        it = m_rows.insert(c.id, {content, CaseRow::of(c, m_lang)});
    }
    return it->row;
}

QColor CaseRowDelegate::color(CaseRow::Ink ink)
{
    const ThemeColors &t = ThemeColors::current();
    switch (ink) {
    case CaseRow::Ink::doNow:
        return ViewPalette::color(t.tint(Quadrant::doNow));
    case CaseRow::Ink::warning:
        return ViewPalette::color(t.warning);
    case CaseRow::Ink::primary:
        return ViewPalette::color(t.primaryInk);
    case CaseRow::Ink::secondary:
        return ViewPalette::color(t.secondaryInk);
    case CaseRow::Ink::secondaryFaint:
        return ViewPalette::color(t.secondaryInk, 0.4);
    }
    return {};
}

// The height of the tallest part of a row, rounded up so that no fraction of a line is lost. The
// vertical insets and the gap are not included; measure adds them. Fonts, widths and line limits
// must match paintRow, or the painted text no longer fits the row.
int CaseRowDelegate::contentHeight(const CaseRow &row, qreal width)
{
    const Fonts &f = fonts();
    // The 1000 is an arbitrary height; just the widths and the stacked flag are read from this
    // geometry.
    const Geometry g = Geometry::of(QRect(0, 0, int(width), 1000));
    qreal number = CasePainting::textHeight(row.number, f.number, g.number.width(), 2);
    if (!row.court.isEmpty())
        number += stackGap + CasePainting::textHeight(row.court, f.caption, g.number.width(), 2);
    const Lines lines = Lines::of(g.stacked);
    const qreal subject = subjectHeight(row, g.subject.width(), lines.subject);
    const qreal judge = CasePainting::textHeight(row.judge, f.callout, g.judge.width(), lines.judge);
    const qreal parties = partiesHeight(row, f, g.parties.width(), lines.party);
    // Stacked texts add up, while columns side by side need the tallest. With heights 40, 16 and
    // 16 and a stackGap of 3, that is 78 stacked and 40 side by side.
    const qreal texts =
        g.stacked ? subject + stackGap + judge + stackGap + parties : std::max({subject, judge, parties});
    const qreal h = std::max({dateCellHeight(row, f), number, texts, buttonSize});
    return int(std::ceil(h));
}

// Shared by measuring and painting: paintRow uses it to find where the judge starts in the stacked
// column, so both must get the same width and line limit.
qreal CaseRowDelegate::subjectHeight(const CaseRow &row, qreal width, int lines)
{
    const Fonts &f = fonts();
    qreal subject = CasePainting::textHeight(row.subject, f.callout, width, lines);
    if (!row.kind.isEmpty())
        subject += stackGap + f.caption.height();
    return subject;
}

int CaseRowDelegate::headerHeight() const
{
    const Fonts &f = fonts();
    const qreal capsule = CasePainting::capsuleSize(u"0"_s, f.caption2Bold.font(), 6, 1).height();
    return int(std::ceil(10 + std::max(f.captionBold.height(), capsule))) + gap;
}

int CaseRowDelegate::estimate() const
{
    // The mean height, rounded to the nearest by adding half the count first: three rows totalling
    // 251 give (251 + 1) / 3 = 84.
    if (m_measuredCount > 0)
        return int((m_measuredSum + m_measuredCount / 2) / m_measuredCount);
    // Nothing measured yet: a row of three lines of text.
    return int(2 * vInset + std::ceil(3 * fonts().callout.height() + 2 * stackGap)) + gap;
}

// Does no measuring, so that laying out a long list stays cheap. A stored height is used even if
// it was taken at another width or for earlier content; isMeasured is the check for that. An index
// without a case is treated as a header.
QSize CaseRowDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const auto *view = qobject_cast<const QAbstractItemView *>(option.widget);
    const int width = view ? view->viewport()->width() : option.rect.width();
    const auto *model = qobject_cast<const CaseListModel *>(index.model());
    const CourtCase *c = model ? model->caseAt(index) : nullptr;
    if (!c)
        return {width, headerHeight()};
    const auto it = m_heights.constFind(c->id);
    return {width, it != m_heights.cend() ? it->height : estimate()};
}

// Headers count as measured because their height comes from the fonts alone. The font is not part
// of the comparison, so after a font change the heights have to be dropped with clearHeights.
bool CaseRowDelegate::isMeasured(const QModelIndex &index, int width) const
{
    const auto *model = qobject_cast<const CaseListModel *>(index.model());
    const CourtCase *c = model ? model->caseAt(index) : nullptr;
    if (!c)
        return true;
    const auto it = m_heights.constFind(c->id);
    return it != m_heights.cend() && it->width == width && it->content == model->keysAt(index)->content;
}

int CaseRowDelegate::measure(const QModelIndex &index, int width) const
{
    const auto *model = qobject_cast<const CaseListModel *>(index.model());
    const CourtCase *c = model ? model->caseAt(index) : nullptr;
    if (!c)
        return headerHeight();
    // Adds an entry for a case seen for the first time; a later call with the same width and
    // content returns the stored height unchanged.
    Measured &m = m_heights[c->id];
    const size_t content = model->keysAt(index)->content;
    if (m.width != width || m.content != content) {
        m.width = width;
        m.content = content;
        // Built without real dates, which is far cheaper and yields the same lines. A content
        // height of 60 gives 24 + 60 + gap.
        m.height = int(2 * vInset) + contentHeight(CaseRow::of(*c, m_lang, false), width) + gap;
        // A row measured again is added again, so the estimate is a mean over the measurements
        // since clearHeights, not over the rows.
        m_measuredSum += m.height;
        ++m_measuredCount;
    }
    return m.height;
}

void CaseRowDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                            const QModelIndex &index) const
{
    const auto *model = qobject_cast<const CaseListModel *>(index.model());
    if (!model)
        return;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setRenderHint(QPainter::TextAntialiasing);
    // CasePainting::drawText reads the direction back from the painter to decide which edge lines
    // are flush with.
    painter->setLayoutDirection(option.direction);
    if (const CourtCase *c = model->caseAt(index)) {
        // Hover and drop state live in the list view; in another widget the rows are painted
        // plain.
        const auto *view = qobject_cast<const CaseListView *>(option.widget);
        const bool dropOn = view && view->dropCase() == c->id;
        const bool hover = view && view->hoveredCase() == c->id;
        paintRow(*painter, option, *c, model->keysAt(index)->content, hover, dropOn);
    } else {
        paintHeader(*painter, option.rect, index, option.direction);
    }
    painter->restore();
}

void CaseRowDelegate::paintHeader(QPainter &p, const QRect &rect, const QModelIndex &index,
                                  Qt::LayoutDirection direction) const
{
    const bool rtl = direction == Qt::RightToLeft;
    const Fonts &f = fonts();
    const ThemeColors &t = ThemeColors::current();
    const QColor ink = ViewPalette::color(t.secondaryInk);
    const QString title = Langs::locale(Langs::current()).toUpper(index.data(Qt::DisplayRole).toString());
    const QString count = Numerals::number(index.data(CaseListModel::CountRole).toInt());
    const QSizeF capsule = CasePainting::capsuleSize(count, f.caption2Bold.font(), 6, 1);
    const qreal rowHeight = std::max(f.captionBold.height(), capsule.height());
    const qreal top = rect.top() + 10;
    const qreal left = rect.left() + 6;
    // The title gives way so that the count stays whole: in a header 300 wide with a capsule of 20
    // it gets at most 300 - 6 - 20 - 6 = 268 and is elided beyond that.
    const qreal titleWidth = std::min<qreal>(f.captionBold.metrics().horizontalAdvance(title),
                                             rect.width() - 6 - capsule.width() - 6);
    p.setFont(f.captionBold.font());
    p.setPen(ink);
    // Qt::AlignLeft follows the painter's layout direction, so the title sits at the right in a
    // right-to-left layout.
    p.drawText(CasePainting::mirrored(QRectF(left, top, titleWidth, rowHeight), rect, rtl),
               Qt::AlignLeft | Qt::AlignVCenter,
               f.captionBold.metrics().elidedText(title, Qt::ElideRight, titleWidth));
    const QRectF capsuleRect(QPointF(left + titleWidth + 6, top + (rowHeight - capsule.height()) / 2),
                             capsule);
    CasePainting::drawCapsule(p, CasePainting::mirrored(capsuleRect, rect, rtl).topLeft(), count,
                              f.caption2Bold.font(), ink, ViewPalette::color(t.chip), 6, 1);
}

// Paints from back to front: surface, border and urgency bar, then the columns, then the buttons.
// The row height was computed by contentHeight, so a line added or a limit raised here needs the
// same change there.
void CaseRowDelegate::paintRow(QPainter &p, const QStyleOptionViewItem &option, const CourtCase &c,
                               size_t content, bool hover, bool dropOn) const
{
    const Fonts &f = fonts();
    const ThemeColors &t = ThemeColors::current();
    const CaseRow &row = rowOf(c, content);
    const Geometry g = Geometry::of(option.rect, option.direction);
    const bool rtl = option.direction == Qt::RightToLeft;
    // A part of the date cell, placed from the cell's leading edge.
    auto inDate = [&](qreal x, qreal y, qreal w, qreal h) {
        // The cell is already in its mirrored place within the row; this mirrors a part once more
        // within the cell, for pieces laid side by side such as an icon and its text.
        return CasePainting::mirrored(QRectF(g.date.left() + x, y, w, h), g.date, rtl);
    };
    const QColor primary = ViewPalette::color(t.primaryInk);
    const QColor secondary = ViewPalette::color(t.secondaryInk);
    const QColor accent = ViewPalette::color(t.accent);

    // Surface: the drop highlight wins over hovering.
    QPainterPath surface;
    surface.addRoundedRect(g.surface, radius, radius);
    p.fillPath(surface,
               dropOn ? ViewPalette::color(t.accent, 0.08) : ViewPalette::color(hover ? t.field : t.glass));
    const qreal border = dropOn ? 2 : 1;
    QPainterPath outline;
    // A stroke lies half on either side of its path, so the path is moved in by half the width to
    // keep the border inside the surface. For a drop the border is 2, the inset 1 and the radius
    // 13.
    const QRectF inside = g.surface.adjusted(border / 2, border / 2, -border / 2, -border / 2);
    outline.addRoundedRect(inside, radius - border / 2, radius - border / 2);
    p.strokePath(outline, QPen(dropOn ? accent : ViewPalette::color(t.line, 0.8), border));
    const QRectF bar = CasePainting::mirrored(
        QRectF(g.surface.left() + 6, g.surface.top() + vInset, 4, g.surface.height() - 2 * vInset), g.surface,
        rtl);
    QPainterPath capsule;
    capsule.addRoundedRect(bar, 2, 2);
    p.fillPath(capsule, color(row.urgency));

    // Date cell.
    const QRectF &d = g.date;
    if (!row.hasHearing) {
        CasePainting::drawText(p, d.topLeft(), d.width(), row.noDate, f.callout, secondary, 1);
    } else {
        qreal y = d.top();
        const QSizeF badge = CasePainting::capsuleSize(row.badge, f.caption2Bold.font());
        const qreal first = std::max(f.headline.height(), badge.height());
        const QFontMetricsF &hm = f.headline.metrics();
        // The day is elided before the badge gives up any width, with 6 kept between them.
        const qreal dayWidth = std::min(hm.horizontalAdvance(row.day), d.width() - badge.width() - 6);
        p.setFont(f.headline.font());
        p.setPen(primary);
        p.drawText(inDate(0, y, dayWidth, first), Qt::AlignLeft | Qt::AlignVCenter,
                   hm.elidedText(row.day, Qt::ElideRight, dayWidth));
        CasePainting::drawCapsule(
            p,
            inDate(dayWidth + 6, y + (first - badge.height()) / 2, badge.width(), badge.height()).topLeft(),
            row.badge, f.caption2Bold.font(), color(row.badgeInk));
        y += first + lineGap;
        // drawText returns the height it used, which moves y to the next line.
        y +=
            CasePainting::drawText(p, QPointF(d.left(), y), d.width(), row.weekday, f.caption, secondary, 1) +
            lineGap;
        if (!row.time.isEmpty()) {
            const qreal h = f.calloutMedium.height();
            const QColor ink = color(row.timeInk);
            // The icon is a square as high as the text line, and the text starts 4 after it.
            CasePainting::drawIcon(p, inDate(0, y, h, h), u"clock"_s, ink);
            CasePainting::drawText(p, inDate(h + 4, y, d.width() - h - 4, h).topLeft(), d.width() - h - 4,
                                   row.time, f.calloutMedium, ink, 1);
            y += h + lineGap;
        }
        if (!row.room.isEmpty())
            y += CasePainting::drawText(p, QPointF(d.left(), y), d.width(), row.room, f.caption, secondary,
                                        1) +
                 lineGap;
        if (!row.postponed.isEmpty()) {
            const qreal h = f.caption2.height();
            const QColor warning = ViewPalette::color(t.warning);
            CasePainting::drawIcon(p, inDate(0, y, h, h), u"arrow.uturn.right"_s, warning);
            CasePainting::drawText(p, inDate(h + 3, y, d.width() - h - 3, h).topLeft(), d.width() - h - 3,
                                   row.postponed, f.caption2, warning, 1);
        }
    }

    // Number and court.
    qreal y = g.number.top();
    y += CasePainting::drawText(p, g.number.topLeft(), g.number.width(), row.number, f.number, primary, 2);
    if (!row.court.isEmpty())
        CasePainting::drawText(p, QPointF(g.number.left(), y + stackGap), g.number.width(), row.court,
                               f.caption, secondary, 2);

    // Subject and the kind of act that set the hearing.
    const Lines lines = Lines::of(g.stacked);
    y = g.subject.top();
    y += CasePainting::drawText(p, g.subject.topLeft(), g.subject.width(), row.subject, f.callout, primary,
                                lines.subject);
    if (!row.kind.isEmpty())
        CasePainting::drawText(p, QPointF(g.subject.left(), y + stackGap), g.subject.width(), row.kind,
                               f.caption, secondary, 1);

    // In one column they follow each other; the judge in secondary ink, so that the subject leads.
    qreal judgeTop = g.judge.top();
    // The subject's y does not yet include the line for the kind of act, so the offset comes from
    // subjectHeight, which does.
    if (g.stacked)
        judgeTop += subjectHeight(row, g.subject.width(), lines.subject) + stackGap;
    // The height actually used places the parties below: a judge that takes fewer lines than
    // allowed leaves no hole.
    const qreal judgeHeight =
        CasePainting::drawText(p, QPointF(g.judge.left(), judgeTop), g.judge.width(), row.judge, f.callout,
                               g.stacked ? secondary : primary, lines.judge);

    // Parties: the label in secondary ink runs straight into the value.
    y = g.stacked ? judgeTop + judgeHeight + stackGap : g.parties.top();
    if (row.parties.isEmpty())
        CasePainting::drawText(p, QPointF(g.parties.left(), y), g.parties.width(), u"—"_s, f.callout, primary,
                               1);
    // The label's length is passed as the prefix, which colours that many leading characters,
    // while label and value still wrap as one text.
    for (const CaseRow::Party &party : row.parties)
        y += CasePainting::drawText(p, QPointF(g.parties.left(), y), g.parties.width(), partyText(party),
                                    f.callout, primary, lines.party, party.label.size(), secondary) +
             stackGap;

    // The plus button and the ellipsis menu.
    p.setPen(Qt::NoPen);
    p.setBrush(accent);
    p.drawEllipse(g.plus);
    // An inset of 7 leaves a 14 by 14 icon in the 28 wide circle. Its ink is chosen against the
    // accent colour it lies on.
    CasePainting::drawIcon(p, g.plus.adjusted(7, 7, -7, -7), u"plus"_s,
                           ViewPalette::color(Contrast::inkOn(t.accent, Contrast::largeText)));
    CasePainting::drawIcon(p, g.ellipsis.adjusted(6, 6, -6, -6), u"ellipsis"_s, secondary);
}

// Opens a read-only line edit over the number so that it can be selected and copied. Headers and
// cases without a number get no editor; the dash painted for an empty number is not offered as
// text.
QWidget *CaseRowDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &,
                                       const QModelIndex &index) const
{
    const auto *model = qobject_cast<const CaseListModel *>(index.model());
    const CourtCase *c = model ? model->caseAt(index) : nullptr;
    if (!c || c->number.isEmpty())
        return nullptr;
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(u"numberEditor"_s);
    edit->setReadOnly(true);
    edit->setFrame(false);
    edit->setFont(fonts().number.font());
    edit->setTextMargins(0, 0, 0, 0);
    QPalette pal = edit->palette();
    pal.setColor(QPalette::Base, ViewPalette::color(ThemeColors::current().field));
    pal.setColor(QPalette::Text, ViewPalette::color(ThemeColors::current().primaryInk));
    edit->setPalette(pal);
    return edit;
}

void CaseRowDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    const auto *model = qobject_cast<const CaseListModel *>(index.model());
    const CourtCase *c = model ? model->caseAt(index) : nullptr;
    if (auto *edit = qobject_cast<QLineEdit *>(editor); edit && c) {
        // Filled from the case itself and selected whole, so that it can be copied at once.
        edit->setText(c->number);
        edit->selectAll();
    }
}

void CaseRowDelegate::setModelData(QWidget *, QAbstractItemModel *, const QModelIndex &) const
{
    // The number is only shown for selecting and copying; nothing is written back.
}

void CaseRowDelegate::updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option,
                                           const QModelIndex &) const
{
    // Reaches 2 beyond the number column on all sides but the bottom, where it depends on the
    // text: the editor is one line high even if the painted number wraps to two.
    const Geometry g = Geometry::of(option.rect, option.direction);
    const int h = int(std::ceil(fonts().number.height())) + 4;
    editor->setGeometry(QRectF(g.number.left() - 2, g.number.top() - 2, g.number.width() + 4, h).toRect());
}

bool CaseRowDelegate::helpEvent(QHelpEvent *event, QAbstractItemView *view,
                                const QStyleOptionViewItem &option, const QModelIndex &index)
{
    if (event->type() != QEvent::ToolTip)
        return QStyledItemDelegate::helpEvent(event, view, option, index);
    const auto *model = qobject_cast<const CaseListModel *>(index.model());
    if (!model || !model->caseAt(index)) {
        // Over a header, a tip left from a row is hidden; returning true marks the event as
        // handled.
        QToolTip::hideText();
        return true;
    }
    // The same geometry as in painting, so the areas tested are the ones the user sees, mirrored
    // layouts included.
    const Geometry g = Geometry::of(option.rect, option.direction);
    QString text = g.plus.contains(event->pos()) ? L(u"act.postpone"_s) : L(u"row.help"_s);
    if (g.stacked && g.subject.contains(event->pos())) {
        // The column's texts may be cut short there: whole in the tool tip, above the usual help.
        const CaseRow &row = rowOf(*model->caseAt(index), model->keysAt(index)->content);
        QStringList whole{row.subject, row.judge};
        for (const CaseRow::Party &party : row.parties)
            whole.append(partyText(party));
        text = whole.join(u'\n') + u"\n\n"_s + text;
    }
    // The tip stays while the pointer is within the row's rectangle and goes once it leaves.
    QToolTip::showText(event->globalPos(), text, view, option.rect);
    return true;
}
