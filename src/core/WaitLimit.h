#pragma once

#include <QDeadlineTimer>

// How long a blocking wait may last: a lock another process holds, a program we started, a launch handing its
// arguments over before the event loop runs. The counterpart of Deadline for code that cannot wait on an
// event loop (a worker thread, the start of main()), under the same switch: with Deadline set to manual, a
// limit no longer passes by itself, only when a test calls Deadline::passAll() (or passAll() here, from
// another thread while the main one is the one blocked). A limit of 0 is a single try: it has passed at once,
// manual or not.
//
// Any thread.
class WaitLimit
{
public:
    explicit WaitLimit(qint64 ms);
    ~WaitLimit();
    WaitLimit(const WaitLimit &) = delete;
    WaitLimit &operator=(const WaitLimit &) = delete;

    bool hasPassed() const;
    // How long one blocking call may take: `ms`, less when the limit comes first, at least 1 (never
    // "forever").
    int slice(int ms) const;
    // Sleeps `ms` between two tries, less when the limit comes first or a test passes it; false when the
    // limit has passed.
    bool pause(int ms);

    // Test hooks, also reached through Deadline's. Manual: limits no longer pass by themselves.
    static void setManual(bool manual);
    // Every wait under way passes now, wherever it blocks; returns how many.
    static int passAll();
    // How many waits are under way and not yet over.
    static int pending();

private:
    bool passedLocked() const;

    const bool m_once;
    const QDeadlineTimer m_deadline;
    quint64 m_round; // the round of passAll() it started in
};
