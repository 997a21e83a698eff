#pragma once

#include "Entry.h"

// Timelines of the task-matrix widget: always the local database's "tasks.json" as it is at the call (see
// CurrentTasks). Writes nothing.
class Provider : public WidgetTimelineProvider
{
public:
    static constexpr qint64 refreshSeconds = 900;

    WidgetEntryPtr placeholder() const override;
    WidgetEntryPtr snapshot() const override;
    WidgetTimeline timeline() const override;

    // The entry of a snapshot or timeline: the moment first, then the file.
    static std::shared_ptr<const Entry> current();
};
