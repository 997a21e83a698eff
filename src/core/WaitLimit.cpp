/*
 * Bounds blocking waits by a deadline and lets a test end them early through a shared round
 * number. A limit notes the round it was made in; passAll() raises the number, which makes all
 * earlier limits passed and wakes those sleeping in pause(). One mutex guards the list, the manual
 * switch and the round.
 */
#include "WaitLimit.h"

#include <QList>
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>

namespace {
std::mutex g_mutex;
std::condition_variable g_passed;
QList<const WaitLimit *> g_limits;
bool g_manual = false;
quint64 g_round = 0;
} // namespace

WaitLimit::WaitLimit(qint64 ms) : m_once(ms <= 0), m_deadline(std::max<qint64>(ms, 0))
{
    std::lock_guard lock(g_mutex);
    m_round = g_round;
    if (!m_once)
        g_limits.append(this);
}

WaitLimit::~WaitLimit()
{
    std::lock_guard lock(g_mutex);
    g_limits.removeOne(this);
}

// The caller must hold g_mutex; it is not recursive, so it cannot be taken again here.
bool WaitLimit::passedLocked() const
{
    return m_once || m_round != g_round || (!g_manual && m_deadline.hasExpired());
}

bool WaitLimit::hasPassed() const
{
    std::lock_guard lock(g_mutex);
    return passedLocked();
}

int WaitLimit::slice(int ms) const
{
    std::lock_guard lock(g_mutex);
    if (g_manual)
        return std::max(ms, 1);
    // For ms = 100 with 30 ms remaining this gives 30; with nothing remaining it gives 1.
    return int(std::clamp<qint64>(m_deadline.remainingTime(), 1, std::max(ms, 1)));
}

bool WaitLimit::pause(int ms)
{
    std::unique_lock lock(g_mutex);
    if (passedLocked())
        return false;
    qint64 wait = ms;
    if (!g_manual)
        wait = std::min(wait, m_deadline.remainingTime());
    // The wait releases the mutex, so passAll() can get in; the predicate makes it sleep on after
    // a spurious wake-up.
    g_passed.wait_for(lock, std::chrono::milliseconds(std::max<qint64>(wait, 0)),
                      [this] { return m_round != g_round; });
    return !passedLocked();
}

void WaitLimit::setManual(bool manual)
{
    std::lock_guard lock(g_mutex);
    g_manual = manual;
}

int WaitLimit::passAll()
{
    int passed = 0;
    {
        std::lock_guard lock(g_mutex);
        for (const WaitLimit *limit : std::as_const(g_limits))
            if (!limit->passedLocked())
                ++passed;
        ++g_round;
    }
    g_passed.notify_all();
    return passed;
}

int WaitLimit::pending()
{
    std::lock_guard lock(g_mutex);
    return int(std::count_if(g_limits.cbegin(), g_limits.cend(),
                             [](const WaitLimit *limit) { return !limit->passedLocked(); }));
}
