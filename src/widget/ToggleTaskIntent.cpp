#include "ToggleTaskIntent.h"

#include "AppPaths.h"
#include "RecordCoder.h"
#include "TaskStore.h"
#include "ToggleTask.h"
#include "UuidText.h"

#include <QFile>

const QString ToggleTaskIntent::action = QStringLiteral("ToggleTaskIntent");

ToggleTaskIntent::ToggleTaskIntent(const QUuid &id) : m_taskID(ToggleTask::parameter(id)) {}

bool ToggleTaskIntent::perform(const QString &taskID)
{
    const std::optional<QUuid> id = UuidText::parse(taskID);
    if (!id)
        return false;
    QFile file(AppPaths::container() + u'/' + TaskStore::defaultFile);
    if (file.open(QIODevice::ReadOnly)) {
        if (const auto tasks = RecordCoder::decodeTasks(file.readAll())) {
            const auto it = std::find_if(tasks->cbegin(), tasks->cend(),
                                         [&](const MatrixTask &t) { return t.id == *id; });
            if (it != tasks->cend() && it->done)
                return false;
        }
    }
    return ToggleTask::perform(taskID);
}
