#pragma once

#include "Lang.h"

#include <QDateTime>
#include <QTimeZone>
#include <optional>

// The time a desk clock shows: 12-hour with an AM/PM flag in the languages whose times are written that way
// (as the hearing list writes them), 24-hour in the others.
struct ClockTime
{
    int h = 0;
    int m = 0;
    int s = 0;
    std::optional<bool> pm; // present only in 12-hour mode

    // The instant's hour, minute and second in `zone`.
    static ClockTime from(const QDateTime &instant, Lang lang, const QTimeZone &zone);
    // Now, in the user's zone and the interface language.
    static ClockTime now();

    bool twelveHour() const { return pm.has_value(); }
    friend bool operator==(const ClockTime &, const ClockTime &) = default;
};
