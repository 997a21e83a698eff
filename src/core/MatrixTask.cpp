/*
 * Makes, compares and hashes tasks; equality reads all eight fields, and the hash may use no field
 * that equality leaves out, or equal tasks would hash apart.
 */
#include "MatrixTask.h"

#include "Clock.h"

#include <QHash>

MatrixTask MatrixTask::create(const QString &title, Quadrant quadrant, std::optional<QDateTime> due)
{
    MatrixTask t;
    t.id = QUuid::createUuid();
    t.title = title;
    t.quadrant = quadrant;
    t.due = due;
    t.created = Clock::now();
    t.updated = QDateTime::fromSecsSinceEpoch(0, Qt::UTC);
    return t;
}

bool operator==(const MatrixTask &a, const MatrixTask &b)
{
    return a.id == b.id && a.title == b.title && a.quadrant == b.quadrant && a.done == b.done &&
           a.due == b.due && a.notes == b.notes && a.created == b.created && a.updated == b.updated;
}

size_t qHash(const MatrixTask &t, size_t seed)
{
    // Dates go in as milliseconds since the epoch, so one instant in two time zones hashes alike,
    // as == has it; no due date counts as the smallest qint64.
    return qHashMulti(seed, t.id, t.title, static_cast<int>(t.quadrant), t.done,
                      t.due ? t.due->toMSecsSinceEpoch() : std::numeric_limits<qint64>::min(), t.notes,
                      t.created.toMSecsSinceEpoch(), t.updated.toMSecsSinceEpoch());
}
