#pragma once

#include <QFileDevice>
#include <QIODevice>
#include <QObject>
#include <QString>
#include <deque>
#include <functional>
#include <future>
#include <optional>

// Writes one file of a store off the main thread, in the order asked, each atomically (as
// FileStore::writeAtomically). A write asked for while another runs waits; a newer one replaces a waiting
// one, since only the newest content matters. Each write's result comes back on the owner's thread. Lives on
// the main thread; flushAll() is what the application calls before it quits.
//
// An overlapping writer lets the next write begin its content while the one before makes its file durable:
// on a long file that is most of a write. Each still takes the lock and puts its file in place only after the
// one before it ended, so the files land in the order asked. Its content is made without the lock: only for a
// content that does not depend on the file's current state (the case list, not a merge).
class FileWriter : public QObject
{
    Q_OBJECT
public:
    // Runs on the writing thread; writes the content to the device and returns false when it was refused.
    using Produce = std::function<bool(QIODevice &)>;
    // Runs on the owner's thread once the write is over: whether it worked, and the system's reason if not.
    using Done = std::function<void(bool ok, const QString &reason)>;
    // Runs on the writing thread right after a write that worked, while the file is still locked: its content
    // is exactly what was produced.
    using Landed = std::function<void()>;
    // Everything a write may do; only produce is needed.
    struct Steps
    {
        Produce produce;
        Done done;
        Landed landed;
        // On the writing thread: the content is complete, not yet durable (read the file, don't write it).
        std::function<void(QFileDevice &file)> written;
        // On the owner's thread, before done (an overlapping writer only): the content is complete; a write
        // asked for from now on begins at once.
        std::function<void()> ready;
    };

    explicit FileWriter(QString path, QObject *parent = nullptr);
    // Finishes every write asked for.
    ~FileWriter() override;

    QString path() const { return m_path; }
    void write(Produce produce, Done done, Landed landed = {});
    void write(Steps steps);
    // Set before the first write.
    void setOverlapping(bool overlapping) { m_overlapping = overlapping; }
    // Whether a write runs or waits.
    bool isBusy() const { return !m_running.empty() || m_waiting.has_value(); }
    // Whether a write asked for now would begin at once.
    bool startsAtOnce() const;
    // Waits for the running and the waiting write and reports them, before returning.
    void flush();

    // Every writer of the process.
    static void flushAll();
    // Whether a writer of the process has a write running or waiting.
    static bool anyBusy();

    // For tests: runs on the writing thread before each write, so a test can hold a write open.
    static void setGate(std::function<void(const QString &path)> gate);
    // For tests: runs on the writing thread after a write has sent its result to the owner and before the
    // thread ends, so a test can hold it there.
    static void setEndGate(std::function<void(const QString &path)> gate);

private:
    struct Result
    {
        bool ok = false;
        QString reason;
        bool content = false; // the content was complete
    };
    struct Running
    {
        quint64 id = 0;
        std::shared_future<Result> result;
        Done done;
        std::function<void()> ready;
        bool readyTold = false;
    };
    // Whether another write may begin now, a waiting one aside.
    bool canStart() const;
    void start(Steps steps);
    // Starts the waiting write if it may begin now.
    void startWaiting();
    // The content of write `id` is complete; ignored when that write was collected already.
    void contentNoticed(quint64 id);
    // The result of write `id` came through the event loop; ignored when that write was collected already.
    void noticed(quint64 id, const Result &result);
    // Tells the owner that the content of the write is complete, once.
    void tellReady(Running &running);
    // Reports the oldest write and starts the waiting one.
    void finish(const Result &result);

    QString m_path;
    quint64 m_lastId = 0;
    bool m_overlapping = false;
    // Oldest first; two only for an overlapping writer: one making its file durable, the next after it.
    std::deque<Running> m_running;
    std::optional<Steps> m_waiting;
};
