#pragma once

#include "MatrixQuery.h"
#include "MatrixTask.h"

#include <QAbstractListModel>
#include <QDate>
#include <QList>

// The rows of one quadrant card: its tasks in card order with the due tag and time worked out once per change
// of the store, so painting a long list reads no settings and formats no dates.
class TaskListModel : public QAbstractListModel
{
    Q_OBJECT
public:
    struct Row
    {
        MatrixTask task;
        DueTag tag;
        QString time; // empty: none shown

        // Shaping text is the costly part of a row; the delegate keeps its results here, and they survive a
        // change of the store for rows whose texts did not change.
        struct Layout
        {
            int width = -1; // of the row; -1: not laid out
            QStringList lines;
            int height = 0;
            qreal tagWidth = 0;
            qreal timeWidth = 0;
        };
        mutable Layout layout;
    };

    explicit TaskListModel(QObject *parent = nullptr);

    // Rows of the same ids in the same order are updated in place, so the view keeps its scroll position.
    void setTasks(const QList<MatrixTask> &tasks);
    const Row &row(int i) const { return m_rows.at(i); }
    const QList<Row> &rows() const { return m_rows; }
    // The row of a task id, or -1.
    int indexOf(const QUuid &id) const;
    // Forgets every row's layout (the font changed).
    void clearLayouts();

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QStringList mimeTypes() const override;
    // The dragged task's id as upper-case UUID text, one id per line.
    QMimeData *mimeData(const QModelIndexList &indexes) const override;
    Qt::DropActions supportedDragActions() const override;

private:
    // What a due tag depends on besides its task; rows made under the same context keep their tags.
    struct TagContext
    {
        QDate today;
        QByteArray zone;
        int lang = -1;
        int theme = -1;
        friend bool operator==(const TagContext &, const TagContext &) = default;
    };

    QList<Row> m_rows;
    TagContext m_context;
};
