/*
 * Times an atomic write on its own thread: a Write publishes its Times through a thread-local
 * pointer, a Scope opened meanwhile adds its wall and processor time there, and the Write's end
 * hands the sums to the sink. A Scope must end before its Write, since it points into that object.
 */
#include "SavePhases.h"

#include <mutex>
#include <time.h>

namespace {
std::mutex g_sinkLock;
SavePhases::Sink g_sink;
// Set while a sink is: a write that starts then measures itself.
bool g_on = false;
thread_local SavePhases::Times *t_current = nullptr;

qint64 nowNs(clockid_t clock)
{
    timespec ts{};
    clock_gettime(clock, &ts);
    return qint64(ts.tv_sec) * 1'000'000'000 + ts.tv_nsec;
}
} // namespace

void SavePhases::setSink(Sink sink)
{
    const std::lock_guard lock(g_sinkLock);
    g_sink = std::move(sink);
    g_on = bool(g_sink);
}

SavePhases::Write::Write()
{
    {
        const std::lock_guard lock(g_sinkLock);
        m_on = g_on && !t_current; // a write inside another is part of it
    }
    if (!m_on)
        return;
    t_current = &m_times;
    m_wall = nowNs(CLOCK_MONOTONIC);
    m_cpu = nowNs(CLOCK_THREAD_CPUTIME_ID);
}

SavePhases::Write::~Write()
{
    if (!m_on)
        return;
    t_current = nullptr;
    m_times.totalWallNs = nowNs(CLOCK_MONOTONIC) - m_wall;
    m_times.totalCpuNs = nowNs(CLOCK_THREAD_CPUTIME_ID) - m_cpu;
    // The sink is called with this lock held, so it must not call setSink or start a Write: the
    // mutex is not recursive.
    const std::lock_guard lock(g_sinkLock);
    if (g_sink)
        g_sink(m_times);
}

void SavePhases::Write::addBytes(qint64 bytes)
{
    if (m_on)
        m_times.bytes += bytes;
}

SavePhases::Scope::Scope(Phase phase) : m_times(t_current), m_phase(phase)
{
    if (!m_times)
        return;
    m_wall = nowNs(CLOCK_MONOTONIC);
    m_cpu = nowNs(CLOCK_THREAD_CPUTIME_ID);
}

SavePhases::Scope::~Scope()
{
    if (!m_times)
        return;
    // Added, not assigned: two scopes of one phase taking 3 and 5 ns leave 8.
    m_times->wallNs[m_phase] += nowNs(CLOCK_MONOTONIC) - m_wall;
    m_times->cpuNs[m_phase] += nowNs(CLOCK_THREAD_CPUTIME_ID) - m_cpu;
}
