#pragma once

#include "MatrixTask.h"

#include <QList>
#include <QString>
#include <optional>

// The task filter offered in the sidebar. Done tasks pass whatever their due date and quadrant pass.
enum class Filter
{
    all,
    today,
    week,
    important,
    noDate
};

namespace Filters {
const QList<Filter> &all();
QString raw(Filter f);
std::optional<Filter> fromRaw(const QString &raw);
QString label(Filter f); // "f." + raw
bool includes(Filter f, const MatrixTask &task);
// Whether two days fall in one calendar week, weeks starting on the locale's first weekday.
bool sameWeek(const QDate &a, const QDate &b, Qt::DayOfWeek firstDay);
} // namespace Filters
