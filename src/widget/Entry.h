#pragma once

#include "MatrixTask.h"
#include "WidgetExtension.h"

// The task-matrix widget's entry: the whole task list in file order, done tasks included; the view filters.
struct Entry : WidgetEntry
{
    Entry(QDateTime at, QList<MatrixTask> list) : WidgetEntry(std::move(at)), tasks(std::move(list)) {}
    // The view shows the tasks only, not the entry's moment.
    bool showsSameAs(const WidgetEntry &shown) const override
    {
        const auto *other = dynamic_cast<const Entry *>(&shown);
        return other && other->tasks == tasks;
    }
    QList<MatrixTask> tasks;
};
