#include "FileWriter.h"

#include "FileLock.h"
#include "FileStore.h"

#include <QList>
#include <algorithm>
#include <malloc.h>
#include <mutex>
#include <thread>

namespace {
std::mutex g_gateLock;
std::function<void(const QString &)> g_gate;
std::function<void(const QString &)> g_endGate;

// Main thread only, as the writers.
QList<FileWriter *> &writers()
{
    static QList<FileWriter *> all;
    return all;
}
} // namespace

FileWriter::FileWriter(QString path, QObject *parent) : QObject(parent), m_path(std::move(path))
{
    writers().append(this);
}

FileWriter::~FileWriter()
{
    flush();
    writers().removeAll(this);
}

void FileWriter::setGate(std::function<void(const QString &)> gate)
{
    const std::lock_guard lock(g_gateLock);
    g_gate = std::move(gate);
}

void FileWriter::setEndGate(std::function<void(const QString &)> gate)
{
    const std::lock_guard lock(g_gateLock);
    g_endGate = std::move(gate);
}

void FileWriter::write(Produce produce, Done done, Landed landed)
{
    Job job{std::move(produce), std::move(done), std::move(landed)};
    if (m_running)
        m_waiting = std::move(job); // a waiting write that has not started is replaced
    else
        start(std::move(job));
}

void FileWriter::start(Job job)
{
    const quint64 id = ++m_lastId;
    std::promise<Result> promise;
    m_running = Running{id, promise.get_future(), std::move(job.done)};
    // The result reaches the owner twice: inside the notice, for the event loop, and through the promise, for
    // a flush. Whichever comes first is taken; the other finds the write collected. The thread touches the
    // writer only before it keeps the promise, which the writer's destructor waits for.
    std::thread([this, id, path = m_path, produce = std::move(job.produce), landed = std::move(job.landed),
                 promise = std::move(promise)]() mutable {
        std::function<void(const QString &)> gate;
        std::function<void(const QString &)> endGate;
        {
            const std::lock_guard lock(g_gateLock);
            gate = g_gate;
            endGate = g_endGate;
        }
        if (gate)
            gate(path);
        Result result;
        {
            const FileLock lock(path);
            if (lock.isLocked()) {
                result.ok = FileStore::writeAtomically(path, produce, &result.reason);
                if (result.ok && landed)
                    landed();
            } else
                result.reason = lock.error();
        }
        // What the content held (a store's whole list) is freed here, not when the owner takes the
        // result.
        produce = nullptr;
        landed = nullptr;
        // The encoded bytes were freed on this thread, whose pool the allocator would keep for itself.
        malloc_trim(0);
        QMetaObject::invokeMethod(
            this, [this, id, result] { noticed(id, result); }, Qt::QueuedConnection);
        if (endGate)
            endGate(path);
        promise.set_value(std::move(result));
    }).detach();
}

void FileWriter::noticed(quint64 id, const Result &result)
{
    if (m_running && m_running->id == id)
        finish(result);
}

void FileWriter::finish(const Result &result)
{
    const Done done = std::move(m_running->done);
    m_running.reset();
    if (m_waiting) {
        Job next = std::move(*m_waiting);
        m_waiting.reset();
        start(std::move(next));
    }
    if (done)
        done(result.ok, result.reason);
}

void FileWriter::flush()
{
    // A report may ask for another write: go on until none runs.
    while (m_running)
        finish(m_running->result.get());
}
void FileWriter::flushAll()
{
    // A report may start another write of the same or another writer (a retry): go on until all are quiet.
    for (bool busy = true; busy;) {
        busy = false;
        for (FileWriter *w : QList<FileWriter *>(writers()))
            if (w->isBusy()) {
                busy = true;
                w->flush();
            }
    }
}

bool FileWriter::anyBusy()
{
    const QList<FileWriter *> &all = writers();
    return std::any_of(all.cbegin(), all.cend(), [](const FileWriter *w) { return w->isBusy(); });
}
