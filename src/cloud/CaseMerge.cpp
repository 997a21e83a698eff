#include "CaseMerge.h"

#include <QHash>
#include <algorithm>
#include <limits>

QList<CourtCase> CaseMerge::merge(const QList<CourtCase> &local, const QList<CourtCase> &server,
                                  const QSet<QUuid> &pendingPut, const QSet<QUuid> &pendingDelete)
{
    QHash<QUuid, qsizetype> position;
    position.reserve(local.size());
    // Backwards, so that an id met twice keeps its first position.
    for (qsizetype i = local.size() - 1; i >= 0; --i)
        position.insert(local.at(i).id, i);

    struct Entry
    {
        qsizetype position;
        const CourtCase *c;
    };
    constexpr qsizetype unknown = std::numeric_limits<qsizetype>::max();
    std::vector<Entry> entries;
    entries.reserve(size_t(server.size() + pendingPut.size()));
    for (const CourtCase &c : server) {
        if (pendingPut.contains(c.id) || pendingDelete.contains(c.id))
            continue;
        entries.push_back({position.value(c.id, unknown), &c});
    }
    if (!pendingPut.isEmpty()) {
        for (const CourtCase &c : local)
            if (pendingPut.contains(c.id))
                entries.push_back({position.value(c.id, unknown), &c});
    }

    std::stable_sort(entries.begin(), entries.end(), [](const Entry &a, const Entry &b) {
        if (a.position != b.position)
            return a.position < b.position;
        return a.c->created < b.c->created;
    });

    QList<CourtCase> merged;
    merged.reserve(qsizetype(entries.size()));
    for (const Entry &e : entries)
        merged.append(*e.c);
    return merged;
}

std::optional<QList<CourtCase>> CaseMerge::replaceFirst(const QList<CourtCase> &list,
                                                        const CourtCase &replacement)
{
    const auto it =
        std::find_if(list.cbegin(), list.cend(), [&](const CourtCase &c) { return c.id == replacement.id; });
    if (it == list.cend())
        return std::nullopt;
    QList<CourtCase> out = list;
    out[it - list.cbegin()] = replacement;
    return out;
}

const CourtCase *CaseMerge::find(const QList<CourtCase> &list, const QUuid &id)
{
    const auto it = std::find_if(list.cbegin(), list.cend(), [&](const CourtCase &c) { return c.id == id; });
    return it == list.cend() ? nullptr : &*it;
}
