#pragma once

#include "CourtCase.h"
#include "ParsedAct.h"

#include <QList>
#include <QSet>
#include <QString>
#include <optional>

// The seven case fields an act review can take over, in the order the review lists them. Their raw values are
// their names ("number", "title", ...); reviews collect the accepted ones in a set.
enum class CaseField
{
    number,
    court,
    title,
    judge,
    plaintiff,
    defendant,
    others
};

namespace CaseFields {
const QList<CaseField> &all();
QString rawValue(CaseField field);
// Any text other than a raw value gives none.
std::optional<CaseField> fromRawValue(const QString &raw);
// The interface text of "cf." + the raw value.
QString label(CaseField field);

QString get(const CourtCase &c, CaseField field);
QString get(const ParsedAct &act, CaseField field);
void set(CourtCase &c, CaseField field, const QString &value);
void set(ParsedAct &act, CaseField field, const QString &value);
} // namespace CaseFields

inline size_t qHash(CaseField field, size_t seed = 0)
{
    return ::qHash(static_cast<int>(field), seed);
}
