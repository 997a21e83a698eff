#pragma once

// What the task matrix's widget tests share: layout-free typing and the task store's file. They run on a real
// task store in a home of their own (PELLANOR_TEST_MAIN's `.home`).

#include "AppPaths.h"
#include "RecordCoder.h"
#include "TaskStore.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QTest>

#include <optional>

namespace MatrixTest {

// Types `text` one key event per character, so letters outside Latin-1 arrive as typed.
inline void type(QWidget *widget, const QString &text)
{
    for (const QChar c : text) {
        const int key = c == u' ' ? Qt::Key_Space : 0;
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(c));
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, QString(c));
        QApplication::sendEvent(widget, &press);
        QApplication::sendEvent(widget, &release);
    }
}

// What the store's file holds now; empty when it is missing or does not decode.
inline QList<MatrixTask> tasksOnDisk(const TaskStore &store)
{
    QFile f(store.filePath());
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return RecordCoder::decodeTasks(f.readAll()).value_or(QList<MatrixTask>());
}

inline const MatrixTask *find(const QList<MatrixTask> &tasks, const QUuid &id)
{
    for (const MatrixTask &t : tasks)
        if (t.id == id)
            return &t;
    return nullptr;
}

// A list that dies at the end of the statement (tasksOnDisk()) gives a copy: a pointer into it would dangle.
inline std::optional<MatrixTask> find(QList<MatrixTask> &&tasks, const QUuid &id)
{
    if (const MatrixTask *t = find(tasks, id))
        return *t;
    return std::nullopt;
}

// A fresh store on a profile file (deletions leave tombstones there), starting from `tasks`.
inline std::unique_ptr<TaskStore> freshStore(const QList<MatrixTask> &tasks, const QString &file)
{
    QFile::remove(QDir(AppPaths::container()).filePath(file));
    auto store = std::make_unique<TaskStore>(file);
    store->setTasks(tasks);
    store->setDeleted({});
    return store;
}

} // namespace MatrixTest
