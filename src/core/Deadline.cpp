/*
 * Runs one-shot waits that emit passed() when their real time is up or when passAll() ends them.
 * Live objects sit in a global list, and m_active, not the QTimer, tells whether one is waiting,
 * because start() leaves the QTimer stopped in manual mode.
 */
#include "Deadline.h"

#include <QList>
#include <QPointer>
#include <algorithm>

namespace {
QList<Deadline *> g_deadlines;
bool g_manual = false;
} // namespace

Deadline::Deadline(int ms, QObject *parent) : QObject(parent)
{
    m_timer.setSingleShot(true);
    m_timer.setInterval(ms);
    connect(&m_timer, &QTimer::timeout, this, &Deadline::pass);
    g_deadlines.append(this);
}

Deadline::~Deadline()
{
    g_deadlines.removeOne(this);
}

void Deadline::start()
{
    m_active = true;
    if (g_manual)
        m_timer.stop();
    else
        m_timer.start();
}

void Deadline::stop()
{
    m_active = false;
    m_timer.stop();
}

void Deadline::pass()
{
    // Stopped before the signal, so a slot that calls start() again keeps its new wait.
    stop();
    Q_EMIT passed();
}

void Deadline::setManual(bool manual)
{
    g_manual = manual;
}

int Deadline::passAll()
{
    // A separate list, because slots may create or delete deadlines and so change g_deadlines
    // during the round; a deleted one reads as null here.
    QList<QPointer<Deadline>> started;
    for (Deadline *d : std::as_const(g_deadlines))
        if (d->isActive())
            started.append(d);
    int passed = 0;
    for (const QPointer<Deadline> &d : started) {
        if (!d || !d->isActive())
            continue; // gone or stopped by what an earlier one set off
        d->pass();
        ++passed;
    }
    return passed;
}

int Deadline::pending()
{
    return int(std::count_if(g_deadlines.cbegin(), g_deadlines.cend(),
                             [](const Deadline *d) { return d->isActive(); }));
}
