#pragma once

#include "MatrixTask.h"

#include <QAbstractButton>

// One open task in a quadrant card: an empty box and the title on one line, drawn without button chrome.
// Its object name is the task id, so the row can be found by the task it shows.
class TaskRowButton : public QAbstractButton
{
    Q_OBJECT
public:
    TaskRowButton(const MatrixTask &task, const QColor &ink, QWidget *parent = nullptr);

    QUuid taskID() const { return m_id; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int iconSize() const;

    QUuid m_id;
    QColor m_ink;
};
