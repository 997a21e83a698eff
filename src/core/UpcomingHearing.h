#pragma once

#include "CourtCase.h"

#include <QList>

// A case paired with one of its hearings, as the hearing lists of the tray and the widget show them.
struct UpcomingHearing
{
    CourtCase c;
    Hearing hearing;

    QUuid id() const { return hearing.id; }

    // The first `limit` of `all` by date, each hearing once (the same one may come from two profiles' files);
    // equal dates keep the order given.
    static QList<UpcomingHearing> nearest(QList<UpcomingHearing> all, qsizetype limit);
};
