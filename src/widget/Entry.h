#pragma once

#include "MatrixTask.h"
#include "WidgetExtension.h"

// The task-matrix widget's entry: the whole task list in file order, done tasks included; the view filters.
struct Entry : WidgetEntry
{
    Entry(QDateTime at, QList<MatrixTask> list) : WidgetEntry(std::move(at)), tasks(std::move(list)) {}
    QList<MatrixTask> tasks;
};
