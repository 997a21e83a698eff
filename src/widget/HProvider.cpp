#include "HProvider.h"

#include "Clock.h"
#include "NextHearings.h"

WidgetEntryPtr HProvider::placeholder() const
{
    return std::make_shared<const HEntry>(Clock::now(), QList<UpcomingHearing>());
}

WidgetEntryPtr HProvider::snapshot() const
{
    return std::make_shared<const HEntry>(Clock::now(), NextHearings::all(limit));
}

WidgetTimeline HProvider::timeline() const
{
    QList<UpcomingHearing> items = NextHearings::all(limit);
    const QDateTime now = Clock::now();
    // An hour as elapsed time: the next refresh neither skips nor repeats over a clock change.
    const QDateTime reload = now.addSecs(refreshSeconds);
    WidgetTimeline t;
    t.entries.append(std::make_shared<const HEntry>(now, std::move(items)));
    t.policy = WidgetReloadPolicy::after(reload);
    return t;
}
