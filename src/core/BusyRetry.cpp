/*
 * Runs retries from one pause timer: each timeout asks unsaved() before it calls save(), and arm()
 * leaves a running pause at its length.
 */
#include "BusyRetry.h"

#include "PauseTimer.h"

BusyRetry::BusyRetry(std::function<void()> save, std::function<bool()> unsaved, QObject *parent)
    : QObject(parent), m_pause(new PauseTimer(pauseMs, this))
{
    connect(m_pause, &PauseTimer::timeout, this, [save = std::move(save), unsaved = std::move(unsaved)] {
        if (unsaved()) // a later save may have landed meanwhile
            save();
    });
}

void BusyRetry::arm()
{
    if (!m_pause->isActive())
        m_pause->start();
}
