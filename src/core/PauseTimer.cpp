/*
 * Starts a timer owned by the context; deleteLater() keeps it and the captured work alive through
 * the call.
 */
#include "PauseTimer.h"

void PauseTimer::once(int ms, QObject *context, std::function<void()> work)
{
    auto *pause = new PauseTimer(ms, context);
    connect(pause, &PauseTimer::timeout, context, [pause, work = std::move(work)] {
        pause->deleteLater();
        work();
    });
    pause->start();
}
