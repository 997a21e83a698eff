#pragma once

#include "AppTheme.h"
#include "MatrixLayout.h"

#include <QWidget>

class IntentRunner;

// One quadrant card of the task-matrix widget: a numbered header with the open-task count, then the first
// open tasks as buttons that complete them.
class QuadView : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(QStringList texts READ texts)
public:
    QuadView(Quadrant q, const QList<MatrixTask> &tasks, int limit, IntentRunner &runner,
             QWidget *parent = nullptr);

    const QuadCard &card() const { return m_card; }
    // What the card says, in reading order: number, title, count, task titles.
    QStringList texts() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int headerHeight() const;

    QuadCard m_card;
    AppTheme m_theme;
    QString m_title;
};
