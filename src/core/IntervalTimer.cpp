/*
 * Lists the live timers so that one switch can halt or restart their clocks and one call can fire
 * the running ones by hand.
 */
#include "IntervalTimer.h"

#include <QList>
#include <QPointer>

namespace {
QList<IntervalTimer *> g_timers;
bool g_manual = false;
} // namespace

IntervalTimer::IntervalTimer(int ms, QObject *parent) : QObject(parent)
{
    m_timer.setInterval(ms);
    connect(&m_timer, &QTimer::timeout, this, &IntervalTimer::timeout);
    g_timers.append(this);
}

IntervalTimer::~IntervalTimer()
{
    g_timers.removeOne(this);
}

void IntervalTimer::start()
{
    // Set in manual mode too, where the clock stays still: setManual() and fireAll() go by this
    // flag.
    m_active = true;
    if (g_manual)
        m_timer.stop();
    else
        m_timer.start();
}

void IntervalTimer::stop()
{
    m_active = false;
    m_timer.stop();
}

void IntervalTimer::setManual(bool manual)
{
    g_manual = manual;
    for (IntervalTimer *t : std::as_const(g_timers)) {
        if (!t->m_active)
            continue;
        // Leaving manual mode begins a whole interval: a 30 s timer fires 30 s after the switch.
        if (manual)
            t->m_timer.stop();
        else
            t->m_timer.start();
    }
}

int IntervalTimer::fireAll()
{
    // A guarded copy, since a slot may create or delete timers; new ones wait for the next call.
    const QList<QPointer<IntervalTimer>> all(g_timers.cbegin(), g_timers.cend());
    int fired = 0;
    for (const QPointer<IntervalTimer> &t : all) {
        // Gone or stopped by the work of an earlier one.
        if (!t || !t->m_active)
            continue;
        if (!g_manual)
            t->m_timer.start(); // the next timeout one interval from now, as after a real one
        Q_EMIT t->timeout();
        ++fired;
    }
    return fired;
}
