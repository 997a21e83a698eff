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
    bool isBusy() const { return m_running.valid() || m_waiting.has_value(); }
    // Waits for the running and the waiting write and reports them, before returning.
    void flush();

    // Every writer of the process.
    static void flushAll();

    // For tests: runs on the writing thread before each write, so a test can hold a write open.
    static void setGate(std::function<void(const QString &path)> gate);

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
    void start(Job job);
    // Reports the running write if it is over; with `wait`, waits for it first.
    void collect(bool wait);

    QString m_path;
    std::future<Result> m_running;
    Done m_runningDone;
    std::optional<Job> m_waiting;
};
