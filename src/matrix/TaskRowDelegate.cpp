/*
 * Measures, places and paints rows from one shared calculation, so hit-testing finds the parts
 * where they were painted. Heights, geometry and painting all go through layout(), which shapes a
 * row's text once per width and stores the result in the model's row, and the last two then pass
 * it to place() for the rectangles. The fonts are cached here for one base font at a time. Stored
 * layouts are checked by width alone, so after a font change the model's layouts must be cleared
 * before rows are measured again.
 */
#include "TaskRowDelegate.h"

#include "Contrast.h"
#include "TextStyles.h"
#include "ThemeColors.h"
#include "ViewPalette.h"

#include <QAbstractItemView>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>

namespace {

// Null for an invalid index or another model, a proxy included; callers then return an empty
// result or paint nothing. The pointer holds only until the model's rows are replaced.
const TaskListModel::Row *rowOf(const QModelIndex &index)
{
    const auto *model = qobject_cast<const TaskListModel *>(index.model());
    if (!model || !index.isValid() || index.row() >= model->rowCount())
        return nullptr;
    return &model->row(index.row());
}

// Up to two lines; whatever does not fit ends the second line with an ellipsis.
QStringList titleLines(const QString &text, const QFont &font, qreal width)
{
    // One paragraph: a line break that came in with a synced title must not break the row.
    QString title = text;
    title.replace(u'\n', u' ').replace(u'\r', u' ');
    const QFontMetricsF fm(font);
    QStringList lines;
    // An empty title also ends here, as one empty line, so the row still counts a line of text.
    if (fm.horizontalAdvance(title) <= width) {
        lines.append(title);
        return lines;
    }
    QTextLayout layout(title, font);
    QTextOption option;
    // Never inside a word: one wider than the row is cut short with an ellipsis instead.
    option.setWrapMode(QTextOption::WordWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    for (int n = 0; n < 2; ++n) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(qMax<qreal>(1, width));
        // The second line takes the whole rest of the title, not just what the layout put on it,
        // so that the ellipsis appears when a third line would have been needed.
        if (n == 1)
            lines.append(fm.elidedText(title.mid(line.textStart()).simplified(), Qt::ElideRight, width));
        else if (line.naturalTextWidth() > width)
            lines.append(fm.elidedText(title.mid(line.textStart(), line.textLength()).trimmed(),
                                       Qt::ElideRight, width));
        else
            lines.append(title.mid(line.textStart(), line.textLength()).trimmed());
    }
    layout.endLayout();
    if (lines.isEmpty())
        lines.append(QString());
    return lines;
}

} // namespace

uint32_t TaskRowDelegate::focusRing(const ThemeColors &c, Quadrant q)
{
    // The accent, deepened where it would not stand out from the card's wash as a symbol must.
    const uint32_t card = Contrast::over(c.tint(q), 0.08, c.glass);
    return Contrast::readable(c.accent, card, c.primaryInk, Contrast::largeText);
}

TaskRowDelegate::TaskRowDelegate(QObject *parent)
    : QStyledItemDelegate(parent), m_colors(&ThemeColors::current())
{
}

// Holds a single entry: another base font overwrites it, and with it whatever an earlier returned
// reference points to. Two bases used in turn would rebuild the fonts on each call.
const TaskRowDelegate::Fonts &TaskRowDelegate::fonts(const QFont &base) const
{
    if (m_fontsReady && base == m_fonts.base)
        return m_fonts;
    Fonts f;
    f.base = base;
    f.title = base;
    f.titleDone = base;
    f.titleDone.setStrikeOut(true);
    f.tag = TextStyles::font(TextStyles::Style::caption, base);
    f.tag.setWeight(QFont::Medium);
    f.time = TextStyles::font(TextStyles::Style::callout, base);
    f.lineSpacing = QFontMetricsF(f.title).lineSpacing();
    f.tagHeight = QFontMetricsF(f.tag).height() + 8;
    f.timeHeight = QFontMetricsF(f.time).height();
    m_fonts = f;
    m_fontsReady = true;
    return m_fonts;
}

// Fills the row's mutable layout even though the row is const. The stored width is the only key; a
// changed font, title or tag is not noticed here, so the model has to drop or replace the layout
// for those.
const TaskListModel::Row::Layout &TaskRowDelegate::layout(const TaskListModel::Row &row, int width,
                                                          const QFont &base) const
{
    TaskListModel::Row::Layout &l = row.layout;
    if (l.width == width)
        return l;
    const Fonts &f = fonts(base);
    l.width = width;
    l.tagWidth = QFontMetricsF(f.tag).horizontalAdvance(row.tag.text) + 20;
    l.timeWidth =
        row.time.isEmpty() ? 0 : qMax<qreal>(timeWidth, QFontMetricsF(f.time).horizontalAdvance(row.time));
    // Run only for the title's width, so the height of 100 is arbitrary and the direction does not
    // matter. The tag and time widths must be set before, as place() reads them. In a row 300 wide
    // with a tag of 60 and a time of 46, the time starts at 246, the tag at 176, and the title
    // gets 38 to 166, or 128.
    const Geometry g = place(QRectF(0, 0, width, 100), row, l, f, Qt::LeftToRight);
    l.lines = titleLines(row.task.title, row.task.done ? f.titleDone : f.title, g.title.width());
    // The tallest part decides. Two lines of 17 beside a tag of 22 give 34, plus 2 * (6 + 1) for
    // padding and row gap: 48.
    const qreal content = std::max({qreal(checkSize), l.lines.size() * f.lineSpacing, f.tagHeight});
    l.height = qCeil(content) + 2 * (padV + rowGap);
    return l;
}

// Works inwards from both ends: time and tag are set from the right edge, the check box from the
// left, and the title gets what remains, down to zero width in a narrow row. Without a time its
// rectangle stays empty and the tag moves to the edge.
TaskRowDelegate::Geometry TaskRowDelegate::place(const QRectF &rowRect, const TaskListModel::Row &row,
                                                 const TaskListModel::Row::Layout &layout, const Fonts &f,
                                                 Qt::LayoutDirection direction) const
{
    Geometry g;
    const QRectF inner = rowRect.adjusted(padH, padV + rowGap, -padH, -padV - rowGap);
    const qreal midY = inner.center().y();
    g.check = QRectF(inner.left(), midY - checkSize / 2.0, checkSize, checkSize);
    qreal right = inner.right();
    if (!row.time.isEmpty()) {
        g.time = QRectF(right - layout.timeWidth, midY - f.timeHeight / 2, layout.timeWidth, f.timeHeight);
        right = g.time.left() - gap;
    }
    g.tag = QRectF(right - layout.tagWidth, midY - f.tagHeight / 2, layout.tagWidth, f.tagHeight);
    right = g.tag.left() - gap;
    const qreal left = g.check.right() + gap;
    g.title = QRectF(left, inner.top(), qMax<qreal>(0, right - left), inner.height());
    // Each part is mirrored about the row's middle: in a row from 0 to 300 the check box at 8 to
    // 28 lands at 272 to 292. Empty rectangles are left alone.
    if (direction == Qt::RightToLeft) {
        for (QRectF *r : {&g.check, &g.title, &g.tag, &g.time})
            if (!r->isEmpty())
                r->moveLeft(rowRect.left() + rowRect.right() - r->right());
    }
    return g;
}

TaskRowDelegate::Geometry TaskRowDelegate::geometry(const QRect &rowRect, const QModelIndex &index,
                                                    const QFont &base, Qt::LayoutDirection direction) const
{
    const TaskListModel::Row *row = rowOf(index);
    if (!row)
        return {};
    return place(rowRect, *row, layout(*row, rowRect.width(), base), fonts(base), direction);
}

int TaskRowDelegate::rowHeight(int width, const QModelIndex &index, const QFont &base) const
{
    const TaskListModel::Row *row = rowOf(index);
    return row ? layout(*row, width, base).height : 0;
}

QSize TaskRowDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    // The viewport's width is preferred because a row keeps one layout only: measuring at a width
    // other than the painted one would shape the text again on each switch.
    int width = option.rect.width();
    if (const auto *view = qobject_cast<const QAbstractItemView *>(option.widget))
        width = view->viewport()->width();
    return {width, rowHeight(width, index, option.font)};
}

void TaskRowDelegate::paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const TaskListModel::Row *row = rowOf(index);
    if (!row)
        return;
    const ThemeColors &c = *m_colors;
    const MatrixTask &task = row->task;
    const QColor tint = ViewPalette::color(c.tint(task.quadrant));
    const Fonts &f = fonts(option.font);
    const TaskListModel::Row::Layout &l = layout(*row, option.rect.width(), option.font);
    const Geometry g = place(option.rect, *row, l, f, option.direction);

    // Paired with the restore at the end; a return added in between would leak pen, font and
    // direction into the next row.
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    p->setLayoutDirection(option.direction);

    // Check box: filled with the tint when done, glass with a soft ink border when open.
    const QRectF box = g.check.adjusted(0.75, 0.75, -0.75, -0.75);
    // The box is inset by 0.75, half the pen's width, so the border stays inside the check square.
    QPainterPath boxPath;
    boxPath.addRoundedRect(box, 5, 5);
    p->fillPath(boxPath, task.done ? tint : ViewPalette::color(c.glass));
    p->setPen(QPen(task.done ? tint : ViewPalette::color(c.primaryInk, 0.45), 1.5));
    p->setBrush(Qt::NoBrush);
    p->drawPath(boxPath);
    if (task.done) {
        // Offsets count from the square's left corner, so the tick keeps its shape when the row is
        // mirrored.
        const QPointF o = g.check.topLeft();
        QPainterPath tick;
        tick.moveTo(o + QPointF(5.5, 10.5));
        tick.lineTo(o + QPointF(8.6, 13.6));
        tick.lineTo(o + QPointF(14.6, 6.6));
        p->setPen(QPen(ViewPalette::color(Contrast::inkOn(c.tint(task.quadrant), Contrast::largeText)), 2.1,
                       Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p->drawPath(tick);
    }

    // Title.
    const qreal textHeight = l.lines.size() * f.lineSpacing;
    qreal y = g.title.center().y() - textHeight / 2;
    p->setFont(task.done ? f.titleDone : f.title);
    p->setPen(ViewPalette::color(task.done ? c.secondaryInk : c.primaryInk));
    for (const QString &line : l.lines) {
        // AlignLeading follows the painter's layout direction set above, which puts the text at
        // the right edge in right-to-left rows.
        p->drawText(QRectF(g.title.left(), y, g.title.width(), f.lineSpacing),
                    Qt::AlignLeading | Qt::AlignVCenter, line);
        y += f.lineSpacing;
    }

    // Due tag in a capsule of its own colour.
    QPainterPath capsule;
    capsule.addRoundedRect(g.tag, g.tag.height() / 2, g.tag.height() / 2);
    p->fillPath(capsule, ViewPalette::color(row->tag.color, 0.14));
    p->setFont(f.tag);
    // The tag's colour, deepened towards the ink where it would not read on its own wash.
    const uint32_t card = Contrast::over(row->tag.color, 0.1, c.glass);
    // The 0.14 has to equal the opacity of the capsule's fill, or the text colour is chosen
    // against a background that is not the painted one.
    const uint32_t wash = Contrast::over(row->tag.color, 0.14, card);
    p->setPen(ViewPalette::color(Contrast::readable(row->tag.color, wash, c.primaryInk)));
    p->drawText(g.tag, Qt::AlignCenter, row->tag.text);

    if (!g.time.isEmpty()) {
        p->setFont(f.time);
        p->setPen(ViewPalette::color(c.secondaryInk));
        p->drawText(g.time, Qt::AlignCenter, row->time);
    }

    if (option.state & QStyle::State_HasFocus) {
        p->setPen(QPen(ViewPalette::color(focusRing(c, task.quadrant)), focusWidth));
        p->setBrush(Qt::NoBrush);
        // Half the pen's width, here 1, keeps the whole stroke inside the row; the extra rowGap
        // above and below keeps the rings of neighbouring rows apart.
        const qreal inset = focusWidth / 2.0;
        p->drawRoundedRect(QRectF(option.rect).adjusted(inset, rowGap + inset, -inset, -rowGap - inset), 8,
                           8);
    }
    p->restore();
}
