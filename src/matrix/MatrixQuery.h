#pragma once

#include "Filter.h"

#include <QList>
#include <QString>
#include <cstdint>

// The numbers of the task matrix's statistics strip, over every task of the store.
struct MatrixStats
{
    int today = 0;
    int week = 0;
    int important = 0;
    int total = 0;
    double doneRatio = 0; // 0 when there are no tasks
};

// The due tag of a task row: its text and the theme colour it is drawn in.
struct DueTag
{
    QString text;
    uint32_t color = 0;
};

// The logic of the task matrix page, free of widgets: card lists, counts, statistics and due tags.
namespace MatrixQuery {
// `items` already in the store's order for one quadrant; keeps that order.
QList<MatrixTask> cardList(const QList<MatrixTask> &items, Filter filter, const QString &search);
bool titleMatches(const MatrixTask &task, const QString &search);
int openCount(const QList<MatrixTask> &cardList);
MatrixStats stats(const QList<MatrixTask> &tasks);
DueTag tag(const MatrixTask &task);
// The time shown beside the tag, or nothing for a task without due date or due at exactly 00:00.
QString time(const MatrixTask &task);
} // namespace MatrixQuery
