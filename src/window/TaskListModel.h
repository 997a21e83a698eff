#pragma once

#include "MatrixQuery.h"
#include "MatrixTask.h"

#include <QAbstractListModel>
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
    };

    explicit TaskListModel(QObject *parent = nullptr);

    // Rows of the same ids in the same order are updated in place, so the view keeps its scroll position.
    void setTasks(const QList<MatrixTask> &tasks);
    const Row &row(int i) const { return m_rows.at(i); }
    const QList<Row> &rows() const { return m_rows; }
    // The row of a task id, or -1.
    int indexOf(const QUuid &id) const;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QStringList mimeTypes() const override;
    // The dragged task's id as upper-case UUID text, one id per line.
    QMimeData *mimeData(const QModelIndexList &indexes) const override;
    Qt::DropActions supportedDragActions() const override;

private:
    QList<Row> m_rows;
};
