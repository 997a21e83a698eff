#pragma once

#include <QtGlobal>
#include <array>
#include <functional>

// Where the time of one atomic write of a store file went, phase by phase: the wall time and the writing
// thread's processor time. Measured only while a sink is set (the benchmarks set one); otherwise each phase
// costs a test of a thread-local pointer.
class SavePhases
{
public:
    enum Phase
    {
        encode,    // cases turned into bytes
        copy,      // unchanged cases read from the last file and checked against their hash
        write,     // bytes handed to the system
        writeback, // the file's data written out to the disk
        commit,    // the file's size and blocks made durable, and the file put in place
        phaseCount
    };
    struct Times
    {
        std::array<qint64, phaseCount> wallNs{};
        std::array<qint64, phaseCount> cpuNs{};
        qint64 bytes = 0;
        qint64 totalWallNs = 0;
        qint64 totalCpuNs = 0;
    };
    using Sink = std::function<void(const Times &)>;

    // Receives the times of every write that ends from now on, on the writing thread; empty stops it.
    static void setSink(Sink sink);

    // Measures the writes of this thread while it lives; the times go to the sink at its end.
    class Write
    {
    public:
        Write();
        ~Write();
        Write(const Write &) = delete;
        Write &operator=(const Write &) = delete;
        void addBytes(qint64 bytes);

    private:
        Times m_times;
        qint64 m_wall = 0;
        qint64 m_cpu = 0;
        bool m_on = false;
    };

    // Adds the time of its scope to a phase of the write this thread measures, if any.
    class Scope
    {
    public:
        explicit Scope(Phase phase);
        ~Scope();
        Scope(const Scope &) = delete;
        Scope &operator=(const Scope &) = delete;

    private:
        Times *m_times;
        Phase m_phase;
        qint64 m_wall = 0;
        qint64 m_cpu = 0;
    };
};
