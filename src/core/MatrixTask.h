#pragma once

#include "Quadrant.h"

#include <QDateTime>
#include <QUuid>
#include <optional>

// One task of the matrix. `updated` is stamped by the task store; a task made in the program starts at the
// epoch.
struct MatrixTask
{
    QUuid id;
    QString title;
    Quadrant quadrant = Quadrant::doNow;
    bool done = false;
    std::optional<QDateTime> due;
    QString notes;
    QDateTime created;
    QDateTime updated;

    static MatrixTask create(const QString &title, Quadrant quadrant,
                             std::optional<QDateTime> due = std::nullopt);

    // Texts compared exactly, dates as instants.
    friend bool operator==(const MatrixTask &a, const MatrixTask &b);
    friend bool operator!=(const MatrixTask &a, const MatrixTask &b) { return !(a == b); }
};

size_t qHash(const MatrixTask &t, size_t seed = 0);
