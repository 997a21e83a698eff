#pragma once

#include "CourtCase.h"

#include <QDateTime>
#include <QList>
#include <QString>

// The data of a demonstration: five court cases with hearings around today, and the text of a court ruling
// that postpones the hearing of the first one. Names of people and companies are made up.
namespace DemoSamples {
// Today plus `days` calendar days at hour:minute local time (the next existing time on a day where that time
// is skipped), as an instant.
QDateTime at(int days, int hour, int minute);
// Built anew on every call: new ids, both time stamps now.
QList<CourtCase> cases();
QString actText();
} // namespace DemoSamples
