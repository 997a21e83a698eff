#pragma once

#include "CaseRow.h"

#include <QHash>
#include <QRectF>
#include <QStyledItemDelegate>
#include <QUuid>

// Paints the hearings table: a group's header (its title and a count capsule) and a case row (date cell with
// countdown, number and court, subject, judge, parties, the plus button and the ellipsis menu) on a rounded
// surface with an urgency bar. Row heights follow the wrapped texts at the list's width; measuring them
// shapes text, so only the rows the list asks to be measured are: the others are given an estimate until
// then. A case keeps its height for as long as its content and the list's width stay the same. A case number
// is selectable through a read-only editor laid over it.
class CaseRowDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    static constexpr int gap = 6; // between rows and after a header

    // Where the parts of a case row lie inside the row's rectangle.
    struct Geometry
    {
        QRectF surface;
        QRectF date, number, subject, judge, parties;
        QRectF plus, ellipsis;
        // The subject, the judge and the parties one under the other in one column (a narrow list): their
        // rectangles are that column's, and each begins where the one above it ends.
        bool stacked = false;
        static Geometry of(const QRect &item, Qt::LayoutDirection direction = Qt::LeftToRight);
    };

    explicit CaseRowDelegate(QObject *parent = nullptr);

    // Called when the list is rebuilt: a new day or language forgets every height; otherwise a case keeps its
    // height for as long as its content and the list's width stay the same.
    void beginLayout();
    // Forgets every height and every row's texts.
    void clearHeights();

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
    // A header's height, a case row's measured height, or its estimate while it is not measured at the list's
    // width: its height before its last change or at another width, else the rows measured so far on average.
    // Never measures, so a layout of every row costs little.
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    // Measures the row of `index` at `width` unless it is measured already; returns its height.
    int measure(const QModelIndex &index, int width) const;
    // A header, or a case row measured at `width` as its case now is.
    bool isMeasured(const QModelIndex &index, int width) const;

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                          const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;
    void updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option,
                              const QModelIndex &index) const override;

    bool helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                   const QModelIndex &index) override;

    static QColor color(CaseRow::Ink ink);
    // The height of a case row's content (without insets) for a row of `width`.
    static int contentHeight(const CaseRow &row, qreal width);
    // The height of the subject (at most `lines` lines) and the kind of act under it in a column of `width`.
    static qreal subjectHeight(const CaseRow &row, qreal width, int lines);

private:
    void paintHeader(QPainter &p, const QRect &rect, const QModelIndex &index,
                     Qt::LayoutDirection direction) const;
    // `content` is the hash of the case (CaseKeys::content).
    void paintRow(QPainter &p, const QStyleOptionViewItem &option, const CourtCase &c, size_t content,
                  bool hover, bool dropOn) const;

    int headerHeight() const;
    int estimate() const;

    struct Measured
    {
        int width = -1;
        size_t content = 0; // qHash of the case
        int height = 0;
    };
    mutable QHash<QUuid, Measured> m_heights;
    // The heights measured, for the estimate of the rows not measured yet.
    mutable qint64 m_measuredSum = 0;
    mutable qint64 m_measuredCount = 0;
    // The texts of the rows painted lately: formatting their dates is the costly part of painting.
    struct Shown
    {
        size_t content = 0;
        CaseRow row;
    };
    const CaseRow &rowOf(const CourtCase &c, size_t content) const;
    mutable QHash<QUuid, Shown> m_rows;
    QDate m_day;
    Lang m_lang = Lang::en;
};
