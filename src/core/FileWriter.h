#pragma once

#include <QIODevice>
#include <QObject>
#include <QString>
#include <functional>
#include <future>
#include <optional>

// Writes one file of a store off the main thread: one write at a time, in the order asked, each atomically
// (as FileStore::writeAtomically). A write asked for while another runs waits; a newer one replaces a waiting
// one, since only the newest content matters. Each write's result comes back on the owner's thread. Lives on
// the main thread; flushAll() is what the application calls before it quits.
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

    explicit FileWriter(QString path, QObject *parent = nullptr);
    // Finishes every write asked for.
    ~FileWriter() override;

    QString path() const { return m_path; }
    void write(Produce produce, Done done, Landed landed = {});
    // Whether a write runs or waits.
    bool isBusy() const { return m_running.has_value() || m_waiting.has_value(); }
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
    struct Job
    {
        Produce produce;
        Done done;
        Landed landed;
    };
    struct Result
    {
        bool ok = false;
        QString reason;
    };
    struct Running
    {
        quint64 id = 0;
        std::future<Result> result;
        Done done;
    };
    void start(Job job);
    // The result of write `id` came through the event loop; ignored when that write was collected already.
    void noticed(quint64 id, const Result &result);
    // Reports the running write and starts the waiting one.
    void finish(const Result &result);

    QString m_path;
    quint64 m_lastId = 0;
    std::optional<Running> m_running;
    std::optional<Job> m_waiting;
};
