#include "PauseTimer.h"

#include <QList>
#include <QPointer>
#include <algorithm>

namespace {
QList<PauseTimer *> g_timers;
bool g_manual = false;
quint64 g_starts = 0;
} // namespace

PauseTimer::PauseTimer(int ms, QObject *parent) : QObject(parent), m_ms(ms)
{
    m_timer.setSingleShot(true);
    m_timer.setInterval(ms);
    connect(&m_timer, &QTimer::timeout, this, &PauseTimer::end);
    g_timers.append(this);
}

PauseTimer::~PauseTimer()
{
    g_timers.removeOne(this);
}

void PauseTimer::start()
{
    m_started = ++g_starts;
    if (g_manual)
        m_timer.stop();
    else
        m_timer.start();
}

void PauseTimer::stop()
{
    m_started = 0;
    m_timer.stop();
}

void PauseTimer::end()
{
    stop();
    Q_EMIT timeout();
}

void PauseTimer::once(int ms, QObject *context, std::function<void()> work)
{
    auto *pause = new PauseTimer(ms, context);
    connect(pause, &PauseTimer::timeout, context, [pause, work = std::move(work)] {
        pause->deleteLater();
        work();
    });
    pause->start();
}

void PauseTimer::setManual(bool manual)
{
    g_manual = manual;
}

int PauseTimer::fireAll()
{
    QList<PauseTimer *> started;
    for (PauseTimer *t : std::as_const(g_timers))
        if (t->isActive())
            started.append(t);
    std::sort(started.begin(), started.end(),
              [](const PauseTimer *a, const PauseTimer *b) { return a->m_started < b->m_started; });
    const quint64 last = g_starts;
    QList<QPointer<PauseTimer>> order(started.cbegin(), started.cend());
    int fired = 0;
    for (const QPointer<PauseTimer> &t : order) {
        // Gone, stopped or started again by the work of an earlier one: not this round's.
        if (!t || !t->isActive() || t->m_started > last)
            continue;
        t->end();
        ++fired;
    }
    return fired;
}

int PauseTimer::pending()
{
    return int(
        std::count_if(g_timers.cbegin(), g_timers.cend(), [](const PauseTimer *t) { return t->isActive(); }));
}
