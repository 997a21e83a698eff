#pragma once

#include "CourtCase.h"

#include <QList>
#include <QString>
#include <optional>

// The hearings filter chosen in the sidebar.
enum class HFilter { all, today, week, upcoming, past, archive };

namespace HFilters {
const QList<HFilter> &all();
QString raw(HFilter f);
std::optional<HFilter> fromRaw(const QString &raw);
QString label(HFilter f); // "hf." + raw, in the interface language
bool includes(HFilter f, const CourtCase &c);
} // namespace HFilters
