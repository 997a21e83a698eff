#pragma once

// The cases the case-file tests write and read: a number, a fixed creation time and hearings at given
// instants. Header only; the tests that use it link the core library.
#include "CourtCase.h"
#include "IsoDate.h"

#include <QDateTime>

namespace StoreCases {

inline QDateTime at(const char *iso)
{
    return *IsoDate::parse(QString::fromLatin1(iso));
}

inline CourtCase makeCase(const QString &number, const QList<Hearing> &hearings = {})
{
    CourtCase c = CourtCase::blank();
    c.number = number;
    c.created = c.updated = at("2025-01-01T00:00:00Z");
    c.hearings = hearings;
    return c;
}

inline Hearing hearing(const char *iso, bool postponed = false)
{
    Hearing h = Hearing::create(at(iso));
    h.postponed = postponed;
    return h;
}

} // namespace StoreCases
