#include "FileWriter.h"

#include "FileLock.h"
#include "FileStore.h"

#include <QList>
#include <algorithm>
#include <malloc.h>
#include <mutex>
#include <optional>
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
    write(Steps{.produce = std::move(produce), .done = std::move(done), .landed = std::move(landed)});
}

void FileWriter::write(Steps steps)
{
    if (startsAtOnce())
        start(std::move(steps));
    else
        m_waiting = std::move(steps); // a waiting write that has not started is replaced
}

bool FileWriter::startsAtOnce() const
{
    return !m_waiting && canStart();
}

bool FileWriter::canStart() const
{
    return m_running.empty() || (m_overlapping && m_running.size() == 1 && m_running.front().readyTold);
}

void FileWriter::startWaiting()
{
    if (!m_waiting || !canStart())
        return;
    Steps next = std::move(*m_waiting);
    m_waiting.reset();
    start(std::move(next));
}

void FileWriter::start(Steps steps)
{
    const quint64 id = ++m_lastId;
    std::promise<Result> promise;
    const std::shared_future<Result> result = promise.get_future().share();
    // The write before, still making its file durable: this one takes the lock and lands after it.
    const std::shared_future<Result> before =
        m_running.empty() ? std::shared_future<Result>() : m_running.back().result;
    m_running.push_back(Running{id, result, std::move(steps.done), std::move(steps.ready)});
    // The result reaches the owner twice: inside the notice, for the event loop, and through the promise, for
    // a flush. Whichever comes first is taken; the other finds the write collected. The thread touches the
    // writer only before it keeps the promise, which the writer's destructor waits for.
    std::thread([this, id, overlapping = m_overlapping, path = m_path, produce = std::move(steps.produce),
                 landed = std::move(steps.landed), written = std::move(steps.written), before,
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
        if (!overlapping) {
            const FileLock lock(path);
            if (lock.isLocked()) {
                result.ok = FileStore::writeAtomically(path, produce, &result.reason, {.written = written});
                if (result.ok && landed)
                    landed();
            } else
                result.reason = lock.error();
        } else {
            std::optional<FileLock> lock;
            FileStore::WriteSteps steps;
            steps.written = [&](QFileDevice &file) {
                if (written)
                    written(file);
                result.content = true;
                QMetaObject::invokeMethod(
                    this, [this, id] { contentNoticed(id); }, Qt::QueuedConnection);
            };
            steps.beforeCommit = [&](QString *error) {
                if (before.valid())
                    before.wait();
                lock.emplace(path);
                if (lock->isLocked())
                    return true;
                if (error)
                    *error = lock->error();
                return false;
            };
            result.ok = FileStore::writeAtomically(path, produce, &result.reason, steps);
            if (result.ok && landed)
                landed();
        }
        // Reported after the write before, whatever became of this one: the owner hears of them in order.
        if (before.valid())
            before.wait();
        // What the content held (a store's whole list) is freed here, not when the owner takes the
        // result.
        produce = nullptr;
        landed = nullptr;
        written = nullptr;
        // The encoded bytes were freed on this thread, whose pool the allocator would keep for itself.
        malloc_trim(0);
        QMetaObject::invokeMethod(
            this, [this, id, result] { noticed(id, result); }, Qt::QueuedConnection);
        if (endGate)
            endGate(path);
        promise.set_value(std::move(result));
    }).detach();
}

void FileWriter::contentNoticed(quint64 id)
{
    for (Running &running : m_running)
        if (running.id == id) {
            tellReady(running);
            return;
        }
}

void FileWriter::tellReady(Running &running)
{
    if (running.readyTold)
        return;
    running.readyTold = true;
    // The owner may ask for the next write from here; it begins at once.
    if (const std::function<void()> ready = running.ready)
        ready();
    startWaiting();
}

void FileWriter::noticed(quint64 id, const Result &result)
{
    // Writes end in order: a notice is for the oldest write unless a flush collected that one.
    if (!m_running.empty() && m_running.front().id == id)
        finish(result);
}

void FileWriter::finish(const Result &result)
{
    // Told ready before its result, as on the event loop, and while it still counts as running: a write the
    // owner asks for from there lands after it.
    const quint64 id = m_running.front().id;
    if (result.content)
        tellReady(m_running.front());
    if (m_running.empty() || m_running.front().id != id)
        return; // the owner flushed from there: reported already
    Running oldest = std::move(m_running.front());
    m_running.pop_front();
    startWaiting();
    if (oldest.done)
        oldest.done(result.ok, result.reason);
}

void FileWriter::flush()
{
    // A report may ask for another write: go on until none runs.
    while (!m_running.empty()) {
        const Result result = m_running.front().result.get();
        finish(result);
    }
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
