#pragma once

#include "Entry.h"

// Timelines of the task-matrix widget: always the local database's "tasks.json", read afresh on every call
// through a store of the call's own (which also runs the daily backup check).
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
