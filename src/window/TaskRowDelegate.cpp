/*
 * Measures and paints a task row straight from its TaskListModel row. geometry() is the shared
 * base: rowHeight() takes the title's width from it to count lines, and paint() draws into its
 * rectangles. Both sides use the same titleLines() and font helpers, and must go on doing so, or
 * text will not fit the height the view was given. An index that rowOf() cannot resolve has height
 * 0 and paints nothing.
 */
#include "TaskRowDelegate.h"

#include "MatrixLook.h"
#include "TaskListModel.h"
#include "ThemeColors.h"
#include "ViewPalette.h"

#include <QAbstractItemView>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>

namespace {

// Resolves only an index taken straight from a TaskListModel; one from a proxy gives null. The
// pointer leads into the model's own list, so use it before the rows change.
const TaskListModel::Row *rowOf(const QModelIndex &index)
{
    const auto *model = qobject_cast<const TaskListModel *>(index.model());
    if (!model || !index.isValid() || index.row() >= model->rowCount())
        return nullptr;
    return &model->row(index.row());
}

QFont tagFont(const QFont &base)
{
    QFont f = MatrixLook::font(MatrixLook::Text::caption, base);
    f.setWeight(QFont::Medium);
    return f;
}

QFont titleFont(const QFont &base, bool done)
{
    QFont f = base;
    f.setStrikeOut(done);
    return f;
}

} // namespace

// Starting from the current theme gives paint() colours before setColors() is called. Only the
// pointer is kept.
TaskRowDelegate::TaskRowDelegate(QObject *parent)
    : QStyledItemDelegate(parent), m_colors(&ThemeColors::current())
{
}

QStringList TaskRowDelegate::titleLines(const QString &title, const QFont &font, qreal width) const
{
    // Up to two lines; whatever does not fit ends the second line with an ellipsis.
    const QFontMetricsF fm(font);
    QTextLayout layout(title, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    QStringList lines;
    layout.beginLayout();
    // The first line ends where the layout breaks it; the second takes all the remaining text, cut
    // to the width.
    for (int n = 0; n < 2; ++n) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        // setLineWidth() lays the line out, so it must come before the start and length are read.
        line.setLineWidth(qMax<qreal>(1, width));
        if (n == 1)
            lines.append(fm.elidedText(title.mid(line.textStart()).simplified(), Qt::ElideRight, width));
        else
            lines.append(title.mid(line.textStart(), line.textLength()).trimmed());
    }
    layout.endLayout();
    if (lines.isEmpty())
        lines.append(QString());
    return lines;
}

// Works inwards from both ends and leaves the title the rest. In a row 400 wide at x 0, with a
// time of 46 and a tag of 60: check box 8 to 28, time 346 to 392, tag 276 to 336, title 38 to 266.
TaskRowDelegate::Geometry TaskRowDelegate::geometry(const QRect &rowRect, const QModelIndex &index,
                                                    const QFont &base, Qt::LayoutDirection direction) const
{
    Geometry g;
    const TaskListModel::Row *row = rowOf(index);
    const QRectF inner = QRectF(rowRect).adjusted(padH, padV + rowGap, -padH, -padV - rowGap);
    const qreal midY = inner.center().y();
    g.check = QRectF(inner.left(), midY - checkSize / 2.0, checkSize, checkSize);
    qreal right = inner.right();
    if (row && !row->time.isEmpty()) {
        const QFontMetricsF fm(MatrixLook::font(MatrixLook::Text::callout, base));
        // The minimum width lines up the tags of rows with short times; a longer time widens its
        // own column.
        const qreal w = qMax<qreal>(timeWidth, fm.horizontalAdvance(row->time));
        g.time = QRectF(right - w, midY - fm.height() / 2, w, fm.height());
        right = g.time.left() - gap;
    }
    if (row) {
        const QFontMetricsF fm(tagFont(base));
        const qreal w = fm.horizontalAdvance(row->tag.text) + 20, h = fm.height() + 8;
        g.tag = QRectF(right - w, midY - h / 2, w, h);
        right = g.tag.left() - gap;
    }
    const qreal left = g.check.right() + gap;
    g.title = QRectF(left, inner.top(), qMax<qreal>(0, right - left), inner.height());
    // Reflects each part about the row's middle and keeps its width: in a row from 0 to 400, a
    // check box at 8 to 28 moves to 372 to 392.
    if (direction == Qt::RightToLeft) {
        const QRectF outer(rowRect);
        for (QRectF *r : {&g.check, &g.title, &g.tag, &g.time})
            if (!r->isEmpty())
                r->moveLeft(outer.left() + outer.right() - r->right());
    }
    return g;
}

int TaskRowDelegate::rowHeight(int width, const QModelIndex &index, const QFont &base) const
{
    const TaskListModel::Row *row = rowOf(index);
    if (!row)
        return 0;
    // The height of 100 is arbitrary: only the title's width is used, and that depends on neither
    // height nor direction.
    const Geometry g = geometry(QRect(0, 0, width, 100), index, base);
    const QFont font = titleFont(base, row->task.done);
    const qreal titleHeight =
        titleLines(row->task.title, font, g.title.width()).size() * QFontMetricsF(font).lineSpacing();
    const qreal tagHeight = QFontMetricsF(tagFont(base)).height() + 8;
    const qreal content = std::max({qreal(checkSize), titleHeight, tagHeight});
    // The padding matches what geometry() takes off, 7 above and 7 below: content of 33.4 gives 34
    // + 14 = 48.
    return qCeil(content) + 2 * (padV + rowGap);
}

QSize TaskRowDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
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
    const Geometry g = geometry(option.rect, index, option.font, option.direction);

    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    p->setLayoutDirection(option.direction);

    // Check box: filled with the tint when done, glass with a soft ink border when open.
    const QRectF box = g.check.adjusted(0.75, 0.75, -0.75, -0.75);
    QPainterPath boxPath;
    boxPath.addRoundedRect(box, 5, 5);
    p->fillPath(boxPath, task.done ? tint : ViewPalette::color(c.glass));
    // The box was inset by half this pen's width, so the stroke's outer edge meets the check
    // rectangle.
    p->setPen(QPen(task.done ? tint : ViewPalette::color(c.primaryInk, 0.45), 1.5));
    p->setBrush(Qt::NoBrush);
    p->drawPath(boxPath);
    if (task.done) {
        const QPointF o = g.check.topLeft();
        QPainterPath tick;
        // These offsets are drawn for a checkSize of 20 and do not scale with it.
        tick.moveTo(o + QPointF(5.5, 10.5));
        tick.lineTo(o + QPointF(8.6, 13.6));
        tick.lineTo(o + QPointF(14.6, 6.6));
        p->setPen(QPen(Qt::white, 2.1, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p->drawPath(tick);
    }

    // Title.
    const QFont font = titleFont(option.font, task.done);
    const QFontMetricsF fm(font);
    const QStringList lines = titleLines(task.title, font, g.title.width());
    const qreal textHeight = lines.size() * fm.lineSpacing();
    // Centres the lines as one block: two of 17 in a row 48 high start at 24 - 17 = 7.
    qreal y = g.title.center().y() - textHeight / 2;
    p->setFont(font);
    p->setPen(ViewPalette::color(task.done ? c.secondaryInk : c.primaryInk));
    // Leading follows the painter's layout direction set above, so right-to-left titles start at
    // the right.
    const Qt::Alignment align = Qt::AlignLeading | Qt::AlignVCenter;
    for (const QString &line : lines) {
        p->drawText(QRectF(g.title.left(), y, g.title.width(), fm.lineSpacing()), align, line);
        y += fm.lineSpacing();
    }

    // Due tag in a capsule of its own colour.
    const QColor tagColor = ViewPalette::color(row->tag.color);
    QPainterPath capsule;
    capsule.addRoundedRect(g.tag, g.tag.height() / 2, g.tag.height() / 2);
    p->fillPath(capsule, ViewPalette::color(row->tag.color, 0.14));
    p->setFont(tagFont(option.font));
    p->setPen(tagColor);
    p->drawText(g.tag, Qt::AlignCenter, row->tag.text);

    if (!g.time.isEmpty()) {
        p->setFont(MatrixLook::font(MatrixLook::Text::callout, option.font));
        p->setPen(ViewPalette::color(c.secondaryInk));
        p->drawText(g.time, Qt::AlignCenter, row->time);
    }
    p->restore();
}
