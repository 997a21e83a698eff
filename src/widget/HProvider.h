#pragma once

#include "HEntry.h"

// Timelines of the hearings widget: the next hearings of every case file named in "caseFiles", as they are at
// the call (see NextHearings). Writes nothing.
class HProvider : public WidgetTimelineProvider
{
public:
    static constexpr qsizetype limit = 8;
    static constexpr qint64 refreshSeconds = 3600;

    WidgetEntryPtr placeholder() const override;
    WidgetEntryPtr snapshot() const override;
    WidgetTimeline timeline() const override;
};
