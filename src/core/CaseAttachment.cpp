#include "CaseAttachment.h"

#include "TextEquality.h"

#include <QHash>

namespace {
bool sameOptional(const std::optional<QString> &a, const std::optional<QString> &b)
{
    return a.has_value() == b.has_value() && (!a || TextEquality::same(*a, *b));
}
} // namespace

bool operator==(const CaseAttachment &a, const CaseAttachment &b)
{
    return a.id == b.id && TextEquality::same(a.name, b.name) && sameOptional(a.file, b.file) &&
           sameOptional(a.link, b.link) && TextEquality::same(a.actType, b.actType) &&
           a.actDate == b.actDate && a.added == b.added;
}

size_t qHash(const CaseAttachment &a, size_t seed)
{
    using TextEquality::hash;
    QtPrivate::QHashCombine combine;
    seed = combine(seed, a.id);
    seed = hash(a.name, seed);
    seed = combine(seed, a.file.has_value());
    if (a.file)
        seed = hash(*a.file, seed);
    seed = combine(seed, a.link.has_value());
    if (a.link)
        seed = hash(*a.link, seed);
    seed = hash(a.actType, seed);
    seed = combine(seed, a.actDate ? a.actDate->toMSecsSinceEpoch() : std::numeric_limits<qint64>::min());
    return combine(seed, a.added.toMSecsSinceEpoch());
}
