#pragma once

#include "MatrixTask.h"
#include "UpcomingHearing.h"

#include <QPointer>
#include <QWidget>

class QuickAdd;
class QPushButton;
class QVBoxLayout;
class TaskStore;

// The tray's panel: the next four hearings of all profiles, the open do-now tasks of the local database
// (a click completes one) and a field that adds a do-now task. The hearings are read from the case files each
// time the panel is shown or redrawn; the tasks follow the store.
class MenuBarView : public QWidget
{
    Q_OBJECT
public:
    static constexpr int panelWidth = 340;
    static constexpr int hearingLimit = 4;

    explicit MenuBarView(TaskStore *store, QWidget *parent = nullptr);

    // How many times the panel has been shown.
    int tick() const { return m_tick; }
    const QList<UpcomingHearing> &hearings() const { return m_hearings; }
    const QList<MatrixTask> &tasks() const { return m_tasks; }
    QList<QPushButton *> taskButtons() const { return m_taskButtons; }
    QuickAdd *quickAdd() const { return m_quickAdd; }

    // The open do-now tasks in the store's order.
    static QList<MatrixTask> openDoNow(const TaskStore &store);
    // Day and abbreviated month, and the time of day when it is known, in the interface language.
    static QString dateText(const Hearing &hearing);

    // Reads the hearings again and redraws the lists.
    void refresh();

protected:
    void showEvent(QShowEvent *event) override;

private:
    QPointer<TaskStore> m_store;
    int m_tick = 0;
    QList<UpcomingHearing> m_hearings;
    QList<MatrixTask> m_tasks;
    QWidget *m_lists = nullptr;
    QVBoxLayout *m_listColumn = nullptr;
    QList<QPushButton *> m_taskButtons;
    QuickAdd *m_quickAdd = nullptr;
};
