/*
 * Wraps a QTimer so that each kind of timer can be switched to fire only on demand. Instances
 * register themselves in a global list, and m_started, taken from one shared counter, both marks a
 * timer as started and gives its place in the order. start() records the start, then run() lets
 * the QTimer tick or holds it, so a manual timer is active while its QTimer is stopped. A real
 * timeout and fireAll() both go through fire().
 */
#include "ControlledTimer.h"

#include <QList>
#include <QPointer>
#include <algorithm>

namespace {
QList<ControlledTimer *> g_timers;
bool g_manual[ControlledTimer::kindCount] = {};
quint64 g_starts = 0;

bool repeats(ControlledTimer::Kind kind)
{
    return kind == ControlledTimer::Kind::interval || kind == ControlledTimer::Kind::frame;
}

bool &manualFor(ControlledTimer::Kind kind)
{
    return g_manual[static_cast<int>(kind)];
}
} // namespace

ControlledTimer::ControlledTimer(Kind kind, int ms, QObject *parent) : QObject(parent), m_kind(kind)
{
    m_timer.setSingleShot(!repeats(kind));
    m_timer.setInterval(ms);
    connect(&m_timer, &QTimer::timeout, this, &ControlledTimer::fire);
    g_timers.append(this);
}

ControlledTimer::~ControlledTimer()
{
    g_timers.removeOne(this);
}

void ControlledTimer::start()
{
    m_started = ++g_starts;
    run();
}

void ControlledTimer::start(int ms)
{
    m_timer.setInterval(ms);
    start();
}

void ControlledTimer::stop()
{
    m_started = 0;
    m_timer.stop();
}

void ControlledTimer::run()
{
    if (manualFor(m_kind))
        m_timer.stop();
    else
        m_timer.start();
}

void ControlledTimer::fire()
{
    if (repeats(m_kind))
        start(); // the next timeout one interval from now, as after a real one
    else
        stop();
    // Emitted last, with the state already settled: a slot may start, stop or delete this timer,
    // so no member is touched afterwards.
    Q_EMIT timeout();
}

void ControlledTimer::setManual(Kind kind, bool manual)
{
    manualFor(kind) = manual;
    for (ControlledTimer *t : std::as_const(g_timers))
        if (t->m_kind == kind && t->isActive())
            t->run();
}

int ControlledTimer::fireAll(Kind kind)
{
    QList<ControlledTimer *> started;
    for (ControlledTimer *t : std::as_const(g_timers))
        if (t->m_kind == kind && t->isActive())
            started.append(t);
    std::sort(started.begin(), started.end(),
              [](const ControlledTimer *a, const ControlledTimer *b) { return a->m_started < b->m_started; });
    // Marks where this round ends. With one-shots started as 3 and 5, last is 5; if the first
    // one's slot restarts the second, it becomes 6 and is skipped.
    const quint64 last = g_starts;
    const QList<QPointer<ControlledTimer>> order(started.cbegin(), started.cend());
    int fired = 0;
    for (const QPointer<ControlledTimer> &t : order) {
        // Gone, stopped or started again by the work of an earlier one: not this round's.
        if (!t || !t->isActive() || t->m_started > last)
            continue;
        t->fire();
        ++fired;
    }
    return fired;
}

int ControlledTimer::pending(Kind kind)
{
    return int(std::count_if(g_timers.cbegin(), g_timers.cend(), [kind](const ControlledTimer *t) {
        return t->m_kind == kind && t->isActive();
    }));
}
