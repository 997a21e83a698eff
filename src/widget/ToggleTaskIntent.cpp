#include "ToggleTaskIntent.h"

#include "CurrentTasks.h"
#include "ToggleTask.h"
#include "UuidText.h"

#include <QMutex>

const QString ToggleTaskIntent::action = QStringLiteral("ToggleTaskIntent");

ToggleTaskIntent::ToggleTaskIntent(const QUuid &id) : m_taskID(ToggleTask::parameter(id)) {}

bool ToggleTaskIntent::perform(const QString &taskID)
{
    const std::optional<QUuid> id = UuidText::parse(taskID);
    if (!id)
        return false;
    // One store on the file at a time in this process, however fast the buttons are pressed.
    static QMutex one;
    QMutexLocker lock(&one);
    const QList<MatrixTask> tasks = CurrentTasks::get();
    const auto it =
        std::find_if(tasks.cbegin(), tasks.cend(), [&](const MatrixTask &t) { return t.id == *id; });
    if (it != tasks.cend() && it->done)
        return false;
    return ToggleTask::perform(taskID);
}
