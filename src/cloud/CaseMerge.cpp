/*
 * Brings case lists together by id, and two versions of one case field by field. merge() settles
 * whole cases by what is still queued and restores the store's order. threeWay() walks the fields
 * listed in RecordFields and sends plain values through pick() and lists of records through
 * pickList(), which share one conflict flag. Nothing here changes its arguments or keeps state
 * between calls.
 */
#include "CaseMerge.h"

#include "RecordFields.h"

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

    // Points into `local` or `server`, so that sorting moves small entries and not whole cases.
    struct Entry
    {
        qsizetype position;
        const CourtCase *c;
    };
    // The largest position sorts behind every known one. With A, B in the store and C, B, A from
    // the server, the positions are max, 1, 0 and the result is A, B, C.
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

    // Only cases at the same position, such as those new to the store, are compared by `created`;
    // the stable sort leaves equal ones in the order they were added.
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
    // The copy shares its data until the write below detaches it; the index is taken from `list`,
    // which stays untouched.
    QList<CourtCase> out = list;
    out[it - list.cbegin()] = replacement;
    return out;
}

namespace {

// One side's value against the base; `conflict` is raised when both changed it differently.
template <typename T>
const T &pick(const T *base, const T &local, const T &server, bool localWins, bool *conflict)
{
    // Without a base nobody can tell which side changed, so any difference counts as a conflict.
    // With base 5, local 7 and server 5 the result is 7 and no conflict.
    if (local == server)
        return server;
    if (base && local == *base)
        return server;
    if (base && server == *base)
        return local;
    *conflict = true;
    return localWins ? local : server;
}

// Hearings and attachments by their id: each element as one value, the server's order first, then the
// elements only this computer has, in its order.
template <typename T>
QList<T> pickList(const QList<T> *base, const QList<T> &local, const QList<T> &server, bool localWins,
                  bool *conflict)
{
    if (local == server)
        return server;
    if (base && local == *base)
        return server;
    if (base && server == *base)
        return local;
    // The maps point into the three lists, which must stay unchanged while they are used. A
    // missing base gives an empty map, so an element found on one side only counts as added there
    // and is kept.
    const auto index = [](const QList<T> *list) {
        QHash<QUuid, const T *> out;
        if (list)
            for (const T &e : *list)
                out.insert(e.id, &e);
        return out;
    };
    const QHash<QUuid, const T *> b = index(base), l = index(&local), s = index(&server);
    // One element: present or absent on each side, merged like a field.
    const auto one = [&](const QUuid &id, const T **out) {
        const T *be = b.value(id), *le = l.value(id), *se = s.value(id);
        // Two absent elements are equal, so an addition or a removal is compared like any other
        // change.
        const auto same = [](const T *x, const T *y) { return x == y || (x && y && *x == *y); };
        if (same(le, se))
            *out = se;
        else if (same(le, be))
            *out = se;
        else if (same(se, be))
            *out = le;
        else {
            *conflict = true;
            *out = localWins ? le : se;
        }
    };
    QList<T> out;
    out.reserve(qMax(local.size(), server.size()));
    for (const T &e : server) {
        const T *chosen = nullptr;
        one(e.id, &chosen);
        if (chosen)
            out.append(*chosen);
    }
    // What is left is either new here or was removed on the server. An unchanged element of the
    // second kind comes out null and is dropped.
    for (const T &e : local) {
        if (s.contains(e.id))
            continue;
        const T *chosen = nullptr;
        one(e.id, &chosen);
        if (chosen)
            out.append(*chosen);
    }
    return out;
}

} // namespace

bool CaseMerge::sameContent(const CourtCase &a, const CourtCase &b)
{
    return RecordFields::same<RecordFields::content>(a, b);
}

CaseMerge::ThreeWay CaseMerge::threeWay(const std::optional<CourtCase> &base, const CourtCase &local,
                                        const CourtCase &server, const QDateTime &localAt,
                                        const QDateTime &serverAt)
{
    const bool localWins = localAt > serverAt;
    const CourtCase *b = base ? &*base : nullptr;
    bool conflict = false;
    // Starting from the server's version settles the fields the loop below leaves alone.
    CourtCase m = server;
    RecordFields::forEach<CourtCase>([&](const auto &f) {
        using T = typename std::decay_t<decltype(f)>::Type;
        const T *was = b ? &(b->*f.member) : nullptr;
        const T &l = local.*f.member;
        const T &s = server.*f.member;
        if constexpr (RecordFields::RecordList<T>) {
            m.*f.member = pickList(was, l, s, localWins, &conflict);
        } else if (f.flags & RecordFields::key) {
            // One case on both sides: the server's id stands.
        } else if (f.flags & RecordFields::made) {
            // The stamps take the earliest creation and the latest change and never raise a
            // conflict.
            m.*f.member = std::min(l, s);
        } else if (f.flags & RecordFields::changed) {
            m.*f.member = std::max(l, s);
        } else {
            m.*f.member = pick(was, l, s, localWins, &conflict);
        }
    });
    ThreeWay out{std::move(m), std::nullopt};
    // One conflict anywhere keeps the losing side's whole version, including its fields that did
    // get into the merge.
    if (conflict)
        out.lost = localWins ? server : local;
    return out;
}

qsizetype CaseMerge::removed(const QList<CourtCase> &before, const QList<CourtCase> &after)
{
    // Sets on both sides, so an id that occurs twice in `before` counts once: A, A, B against B
    // gives 1.
    QSet<QUuid> kept;
    kept.reserve(after.size());
    for (const CourtCase &c : after)
        kept.insert(c.id);
    QSet<QUuid> gone;
    for (const CourtCase &c : before)
        if (!kept.contains(c.id))
            gone.insert(c.id);
    return gone.size();
}

const CourtCase *CaseMerge::find(const QList<CourtCase> &list, const QUuid &id)
{
    const auto it = std::find_if(list.cbegin(), list.cend(), [&](const CourtCase &c) { return c.id == id; });
    // The pointer leads into `list` and is good only while that list lives and is not changed.
    return it == list.cend() ? nullptr : &*it;
}
