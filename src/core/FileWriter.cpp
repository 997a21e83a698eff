#include "FileWriter.h"

#include "FileLock.h"
#include "FileStore.h"

#include <QList>
#include <malloc.h>
#include <mutex>

namespace {
std::mutex g_gateLock;
std::function<void(const QString &)> g_gate;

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

void FileWriter::write(Produce produce, Done done, Landed landed)
{
    Job job{std::move(produce), std::move(done), std::move(landed)};
    if (m_running.valid())
        m_waiting = std::move(job); // a waiting write that has not started is replaced
    else
        start(std::move(job));
}

void FileWriter::start(Job job)
{
    m_runningDone = std::move(job.done);
    // The writer outlives the thread: its destructor waits for the write.
    m_running = std::async(std::launch::async, [this, path = m_path, produce = std::move(job.produce),
                                                landed = std::move(job.landed)]() mutable {
        std::function<void(const QString &)> gate;
        {
            const std::lock_guard lock(g_gateLock);
            gate = g_gate;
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
        // The encoded bytes were freed on this thread, whose pool the allocator would keep for itself.
        malloc_trim(0);
        // Reported through the owner's event loop; a flush may have taken the result before.
        QMetaObject::invokeMethod(
            this, [this] { collect(false); }, Qt::QueuedConnection);
        return result;
    });
}

void FileWriter::collect(bool wait)
{
    if (!m_running.valid())
        return;
    if (!wait && m_running.wait_for(std::chrono::seconds(0)) != std::future_status::ready)
        return; // a later write's notice; that write reports itself
    const Result result = m_running.get();
    const Done done = std::exchange(m_runningDone, {});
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
    while (m_running.valid())
        collect(true);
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
