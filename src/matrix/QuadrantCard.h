#pragma once

#include "MatrixTask.h"

#include "TaskStore.h"

#include <QPointer>
#include <QWidget>

class QMimeData;
class QuadrantHeader;
class QuickAdd;
class TaskList;

// One quadrant of the task matrix on a tinted rounded card: the header, the rows of its card list and the
// quick add field. Dropped text moves the tasks whose ids it holds into this quadrant.
class QuadrantCard : public QWidget
{
    Q_OBJECT
public:
    QuadrantCard(TaskStore *store, Quadrant quadrant, QWidget *parent = nullptr);

    Quadrant quadrant() const { return m_quadrant; }
    // The tasks to show, already filtered, searched and in card order.
    void setTasks(const QList<MatrixTask> &tasks);

    // Moves every task whose id is a line of the text into this quadrant (each one saved by the store, also
    // when it is here already); lines that are not ids of this store's tasks are skipped. Always accepted.
    bool dropText(const QMimeData &mime);

    // A short card: narrower margins and smaller badges, so that three rows fit where the page is low.
    void setCompact(bool compact);

    QuadrantHeader *header() const { return m_header; }
    TaskList *list() const { return m_list; }
    QuickAdd *quickAdd() const { return m_quickAdd; }

Q_SIGNALS:
    void editRequested(const QUuid &id);

protected:
    void paintEvent(QPaintEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    void fitList();

    QPointer<TaskStore> m_store;
    Quadrant m_quadrant;
    QuadrantHeader *m_header;
    TaskList *m_list;
    QuickAdd *m_quickAdd;
};
