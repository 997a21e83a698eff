/*
 * Flips one task through a store opened for this call alone, and reports success only once the
 * flip is saved.
 */
#include "ToggleTask.h"

#include "TaskStore.h"
#include "UuidText.h"

QString ToggleTask::title()
{
    return QStringLiteral("Отметить задачу");
}

QString ToggleTask::parameter(const QUuid &id)
{
    return UuidText::toString(id);
}

bool ToggleTask::perform(const QString &taskID)
{
    TaskStore store(TaskStore::defaultFile);
    const std::optional<QUuid> id = UuidText::parse(taskID);
    if (!id)
        return false;
    const auto &tasks = store.tasks();
    // Looked up first, because an empty saveError() alone would not tell whether the id matched a
    // task.
    if (std::none_of(tasks.cbegin(), tasks.cend(), [&](const MatrixTask &t) { return t.id == *id; }))
        return false;
    store.toggle(*id);
    return store.saveError().isEmpty(); // a flip that was not written is not reported as done
}
