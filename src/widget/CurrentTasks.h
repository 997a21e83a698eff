#pragma once

#include "MatrixTask.h"

#include <QByteArray>
#include <QList>
#include <QMutex>

// What the task-matrix widget shows: "tasks.json" as another process's store sees it (missing: the first
// run's sample; unreadable or not a task list: nothing), decoded again only when its bytes changed (the file
// is small; its bytes tell a change surely, where a stamp may not within one clock tick). No store is
// opened, so nothing (no backup, no first-run list) is ever written from here. Process-wide; any thread.
class CurrentTasks
{
public:
    static QList<MatrixTask> get();
    // How many times the file was decoded since the process started.
    static int decodes();

private:
    static CurrentTasks &shared();

    QMutex m_lock;
    QByteArray m_bytes;
    QList<MatrixTask> m_tasks;
    int m_decodes = 0;
};
