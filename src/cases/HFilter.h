#pragma once

#include "CourtCase.h"

#include <QList>
#include <QString>
#include <optional>

// The hearings filter chosen in the sidebar.
enum class HFilter
{
    all,
    today,
    week,
    upcoming,
    past,
    archive
};

namespace HFilters {
const QList<HFilter> &all();
QString raw(HFilter f);
std::optional<HFilter> fromRaw(const QString &raw);
QString label(HFilter f); // "hf." + raw, in the interface language
bool includes(HFilter f, const CourtCase &c);

// The moment a list is evaluated at, taken once for all its cases.
struct Moment
{
    QDateTime dayStart;
    QDate today;
    QDateTime weekEnd;
    // The starts of tomorrow and of the day after in the user's time zone (every instant here held in UTC):
    // an instant's day is then known by comparing, without converting it.
    QDateTime tomorrowStart;
    QDateTime dayAfterStart;
    static Moment now();
};
bool includes(HFilter f, const CourtCase &c, const Moment &m);
} // namespace HFilters
