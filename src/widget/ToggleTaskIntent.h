#pragma once

#include "WidgetExtension.h"

#include <QUuid>

// The intent behind a task button of the task-matrix widget: completes one task of "tasks.json".
class ToggleTaskIntent
{
public:
    static const QString action; // the intent's name as the host passes it back

    explicit ToggleTaskIntent(const QUuid &id);

    // The task id as upper-case hyphenated text.
    QString taskID() const { return m_taskID; }
    WidgetIntent widgetIntent() const { return {action, m_taskID}; }

    // Any thread. The button only ever shows open tasks, so a task that is already done stays done: a widget
    // not yet reloaded must not reopen what was just completed elsewhere. Returns whether the file changed.
    static bool perform(const QString &taskID);

private:
    QString m_taskID;
};
