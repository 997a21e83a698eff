#pragma once

#include "CourtCase.h"

// A case paired with one of its hearings, as the hearing lists of the tray and the widget show them.
struct UpcomingHearing
{
    CourtCase c;
    Hearing hearing;

    QUuid id() const { return hearing.id; }
};
