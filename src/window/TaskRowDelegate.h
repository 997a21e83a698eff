#pragma once

#include <QRectF>
#include <QStyledItemDelegate>

struct ThemeColors;
class TaskListModel;

// Paints a task row of a quadrant card: check box, title (struck through when done, at most two lines),
// flexible space, due tag and time. Rows are painted, not built from widgets, so a card with hundreds of
// tasks stays light.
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

    static constexpr int padH = 8, padV = 6, gap = 10, checkSize = 20, timeWidth = 46, rowGap = 1;

private:
    QStringList titleLines(const QString &title, const QFont &font, qreal width) const;

    const ThemeColors *m_colors;
};
