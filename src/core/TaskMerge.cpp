#include "TaskMerge.h"

#include <QHash>
#include <QSet>

namespace TaskMerge {

namespace {

// The first task of each id, as the store's edits see them.
QHash<QUuid, const MatrixTask *> byId(const QList<MatrixTask> &tasks)
{
    QHash<QUuid, const MatrixTask *> out;
    out.reserve(tasks.size());
    for (const MatrixTask &t : tasks)
        if (!out.contains(t.id))
            out.insert(t.id, &t);
    return out;
}

const MatrixTask &pick(const MatrixTask *base, const MatrixTask &ours, const MatrixTask &disk)
{
    if (base && ours == *base)
        return disk;
    if (base && disk == *base)
        return ours;
    if (ours.updated != disk.updated)
        return ours.updated > disk.updated ? ours : disk;
    if (ours.done != disk.done)
        return ours.done ? ours : disk;
    return ours;
}

} // namespace

QList<MatrixTask> merge(const QList<MatrixTask> &base, const QList<MatrixTask> &ours,
                        const QList<MatrixTask> &disk)
{
    const QHash<QUuid, const MatrixTask *> baseIds = byId(base);
    const QHash<QUuid, const MatrixTask *> diskIds = byId(disk);

    QList<MatrixTask> out;
    out.reserve(qMax(ours.size(), disk.size()));
    QSet<QUuid> done;
    for (const MatrixTask &o : ours) {
        const MatrixTask *b = baseIds.value(o.id);
        const MatrixTask *d = diskIds.value(o.id);
        if (done.contains(o.id)) {
            out.append(o); // a repeated id keeps its copies; the first one stands for the id
            continue;
        }
        done.insert(o.id);
        if (d)
            out.append(pick(b, o, *d));
        else if (!b || o != *b)
            out.append(o); // new here, or changed here after the other side deleted it
    }
    for (const MatrixTask &d : disk) {
        if (done.contains(d.id)) // ours, all of them, and the disk's repeated ids
            continue;
        const MatrixTask *b = baseIds.value(d.id);
        if (!b || d != *b)
            out.append(d); // new there, or changed there after we deleted it
        done.insert(d.id);
    }
    return out;
}

} // namespace TaskMerge
