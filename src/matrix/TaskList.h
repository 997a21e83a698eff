#pragma once

#include "MatrixTask.h"

#include <QListView>
#include <QPoint>
#include <QUuid>

class QMenu;
class TaskListModel;
class TaskRowDelegate;

// The task rows of one quadrant card. A click on a row's check box toggles the task, a double-click anywhere
// else in the row asks for its editor, a drag carries the task's id as text, and the context menu edits,
// moves or deletes. From the keyboard the focused row is ticked with Space, opened with Return, moved with
// the quadrant's number (1 to 4) and given its menu with the menu key; the arrow keys go from row to row, and
// past the first or last row, or sideways, to the next card. The list asks for these through signals and
// changes nothing itself.
class TaskList : public QListView
{
    Q_OBJECT
public:
    explicit TaskList(QWidget *parent = nullptr);

    TaskListModel *taskModel() const { return m_model; }
    TaskRowDelegate *rowDelegate() const { return m_delegate; }
    void setTasks(const QList<MatrixTask> &tasks);

    // The height that shows every row without scrolling at the current width.
    int contentHeight() const;
    // The check box of a row in viewport coordinates (tests and hit-testing).
    QRect checkRect(int row) const;

    // Edit…, Move to ▸ (all four quadrants, the task's own too), a divider, Delete. The caller owns the menu.
    QMenu *menuFor(const MatrixTask &task, QWidget *parent);

    // The task of the focused row.
    std::optional<QUuid> currentTask() const;
    // Focuses a row of this list: the first, the last (-1) or the one at `row`, clamped to the rows there
    // are.
    void focusRow(int row);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

Q_SIGNALS:
    void toggleRequested(const QUuid &id);
    void editRequested(const QUuid &id);
    void moveRequested(const QUuid &id, Quadrant to);
    void deleteRequested(const QUuid &id);
    void heightChanged();
    // An arrow key (Qt::Key_Up, _Down, _Left or _Right, as pressed) led out of the list: past its first or
    // last row, or sideways. `row` is the row the focus was on.
    void leaveRequested(int key, int row);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    // The task under a point of the viewport, and whether the point is on its check box.
    std::optional<QUuid> taskAt(const QPoint &pos, bool *onCheck = nullptr) const;
    void startRowDrag(const QUuid &id);
    void popupMenu(const QModelIndex &index, const QPoint &globalPos);

    TaskListModel *m_model;
    TaskRowDelegate *m_delegate;
    // Ids, not indexes: the rows are rebuilt whenever the store changes, also in the middle of a drag.
    std::optional<QUuid> m_pressed;
    bool m_pressedOnCheck = false;
    QPoint m_pressPos;
    int m_lastHeight = -1;
    // Laying out every title is the costly part of a height; kept until the rows or the width change.
    mutable int m_heightCache = -1;
    mutable int m_heightWidth = -1;
};
