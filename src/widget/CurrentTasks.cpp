/*
 * Reads the task file on each get(), before the lock is taken, and decodes it under the lock only
 * if it differs from the bytes kept; m_lock guards the bytes, tasks and count.
 */
#include "CurrentTasks.h"

#include "FileStore.h"
#include "RecordCoder.h"
#include "TaskStore.h"

#include <QMutexLocker>

CurrentTasks &CurrentTasks::shared()
{
    static CurrentTasks instance;
    return instance;
}

int CurrentTasks::decodes()
{
    CurrentTasks &self = shared();
    QMutexLocker lock(&self.m_lock);
    return self.m_decodes;
}

QList<MatrixTask> CurrentTasks::get()
{
    const FileStore::ReadResult read = FileStore::read(FileStore::pathInRoot(TaskStore::defaultFile));
    if (read.state == FileStore::ReadState::missing)
        return TaskStore::sample(); // the application writes the first run's list; a widget only shows it
    if (read.state == FileStore::ReadState::unreadable)
        return {};
    CurrentTasks &self = shared();
    QMutexLocker lock(&self.m_lock);
    // An empty file equals the initial empty m_bytes, so the count forces the first decode.
    if (self.m_decodes == 0 || read.data != self.m_bytes) {
        ++self.m_decodes;
        // A failed decode is kept as an empty list, so the same bad bytes are not tried again.
        self.m_tasks = RecordCoder::decodeTasks(read.data).value_or(QList<MatrixTask>());
        self.m_bytes = read.data;
    }
    return self.m_tasks;
}
