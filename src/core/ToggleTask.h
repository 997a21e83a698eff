#pragma once

#include <QString>
#include <QUuid>

// What a widget's task button runs: marks one task of "tasks.json" done, or open again when it is done, and
// saves. It opens a store of its own (so the daily backup check runs too) and may run on any thread; the
// widgets see the change when they reload.
class ToggleTask
{
public:
    // The action's fixed title, as the widget host names it.
    static QString title();
    // The parameter a button carries: the task's id as upper-case text.
    static QString parameter(const QUuid &id);

    // `taskID` is a UUID in either case; anything else, or an id no task has, writes nothing.
    // Returns whether a task was flipped and written.
    static bool perform(const QString &taskID);
};
