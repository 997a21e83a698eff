/*
 * Fills entries with the stored tasks for snapshots and timelines, and with the sample for the
 * placeholder.
 */
#include "Provider.h"

#include "Clock.h"
#include "CurrentTasks.h"
#include "TaskStore.h"

WidgetEntryPtr Provider::placeholder() const
{
    return std::make_shared<const Entry>(Clock::now(), TaskStore::sample());
}

std::shared_ptr<const Entry> Provider::current()
{
    const QDateTime now = Clock::now();
    return std::make_shared<const Entry>(now, CurrentTasks::get());
}

WidgetEntryPtr Provider::snapshot() const
{
    return current();
}

WidgetTimeline Provider::timeline() const
{
    WidgetTimeline t;
    t.entries.append(current());
    // The one entry has no successor, so the host is to ask again 900 seconds later.
    t.policy = WidgetReloadPolicy::after(Clock::now().addSecs(refreshSeconds));
    return t;
}
