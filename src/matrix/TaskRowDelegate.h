#pragma once

#include "Quadrant.h"
#include "TaskListModel.h"

#include <QFont>
#include <QRectF>
#include <QStyledItemDelegate>

struct ThemeColors;

// Paints a task row of a quadrant card: check box, title (struck through when done, at most two lines),
// flexible space, due tag and time. Rows are painted, not built from widgets, so a card with hundreds of
// tasks stays light; what text shaping yields is kept with the row until its texts or the width change.
class TaskRowDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    // Where the parts of one row go inside the row's rectangle.
    struct Geometry
    {
        QRectF check;
        QRectF title;
        QRectF tag;
        QRectF time; // empty when the row shows no time
    };

    explicit TaskRowDelegate(QObject *parent = nullptr);

    // The theme the rows are painted in; the list sets it once per paint rather than once per row.
    void setColors(const ThemeColors *colors) { m_colors = colors; }

    // Mirrored for right-to-left languages.
    Geometry geometry(const QRect &rowRect, const QModelIndex &index, const QFont &base,
                      Qt::LayoutDirection direction = Qt::LeftToRight) const;
    // Height of a row laid out in `width` (the title may take two lines).
    int rowHeight(int width, const QModelIndex &index, const QFont &base) const;

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

    // The ring around the focused row: the theme's accent, readable on the card of quadrant `q`.
    static uint32_t focusRing(const ThemeColors &colors, Quadrant q);

    static constexpr int padH = 8, padV = 6, gap = 10, checkSize = 20, timeWidth = 46, rowGap = 1,
                         focusWidth = 2;

private:
    struct Fonts
    {
        QFont base;
        QFont title;
        QFont titleDone;
        QFont tag;
        QFont time;
        qreal lineSpacing = 0;
        qreal tagHeight = 0;
        qreal timeHeight = 0;
    };
    const Fonts &fonts(const QFont &base) const;
    // The row's layout at a row width, worked out once.
    const TaskListModel::Row::Layout &layout(const TaskListModel::Row &row, int width,
                                             const QFont &base) const;
    Geometry place(const QRectF &rowRect, const TaskListModel::Row &row,
                   const TaskListModel::Row::Layout &layout, const Fonts &f,
                   Qt::LayoutDirection direction) const;

    const ThemeColors *m_colors;
    mutable Fonts m_fonts;
    mutable bool m_fontsReady = false;
};
