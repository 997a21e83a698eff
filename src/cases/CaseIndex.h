#pragma once

#include "CaseKeys.h"
#include "CaseStore.h"
#include "HearingsQuery.h"

#include <QHash>
#include <QList>
#include <QLocale>
#include <QObject>
#include <array>
#include <atomic>
#include <future>
#include <memory>

// The cases of one store with what the hearings section derives from each (CaseKeys), kept in step with the
// store: after a change only the cases that differ are worked out again, and the views learn which. One index
// per store, shared by every view of it; main thread only.
class CaseIndex : public QObject
{
    Q_OBJECT
public:
    // What one change of the store did, by position in the list before and after it.
    struct Change
    {
        // The new place of each case of the old list, -1 for a case that is gone; empty when every case kept
        // its place.
        QList<qsizetype> moved;
        QList<qsizetype> removed; // old positions
        QList<qsizetype> changed; // new positions of cases whose content changed
        QList<qsizetype> added;   // new positions
        // The kept cases no longer follow each other as before (the views then order everything again).
        bool reordered = false;
        qsizetype size() const { return removed.size() + changed.size() + added.size(); }
    };

    // The index of `store`, made on first use and living as long as the store.
    static CaseIndex &of(CaseStore &store);
    // What a store decoding a list in the background runs for its index, right after the decode: the keys and
    // order of today. Given to CaseReadAhead::start before any index exists.
    static CaseStore::Preparer preparer();

    // The store's list, once the index follows it (empty while a decode still runs).
    const QList<CourtCase> &cases() const;
    const CaseKeys &keys(qsizetype position) const { return m_keys.at(position); }
    // The position of the first case with this id, or -1.
    qsizetype position(const QUuid &id) const { return m_positions.value(id, -1); }

    // The positions of a group's cases in the group's order, whatever the filter.
    const QList<qsizetype> &order(CaseKeys::Group group) const { return m_order[group]; }
    // The order of two cases of one group: by their keys, then by their place in the list.
    bool before(qsizetype a, qsizetype b) const
    {
        const int c = CaseKeys::compare(m_keys.at(a), m_keys.at(b));
        return c != 0 ? c < 0 : a < b;
    }

    // Whether `needle` (as CaseKeys::searchable makes it) finds the case at `position`. The search texts of a
    // list read at start-up are worked out by the first search that needs them.
    bool matches(qsizetype position, const QString &needle);

    // Cases per HFilter, whatever any search says.
    qint64 count(HFilter f) const { return m_counts[int(f)]; }
    HearingStats stats() const { return m_stats; }
    const HFilters::Moment &moment() const { return m_moment; }

    // Works out the day-bound parts again when the day (or the time zone) has moved on since they were taken;
    // says so through rebuilt() and returns true then.
    bool checkDay();

Q_SIGNALS:
    // The index follows a change of the store.
    void changed(const CaseIndex::Change &change);
    // Any case may be in another group or filter now.
    void rebuilt();

private:
    using Order = std::array<QList<qsizetype>, CaseKeys::groupCount>;
    // Everything worked out from a whole list at once: on the decoding thread for a list that is still
    // being read.
    struct Whole : PreparedCases
    {
        HFilters::Moment moment;
        QList<CaseKeys> keys;
        QHash<QUuid, qsizetype> positions;
        Order order;
    };
    static std::shared_ptr<const Whole> whole(const QList<CourtCase> &cases, const HFilters::Moment &moment,
                                              const QLocale &locale);
    static void indexPositions(const QList<CourtCase> &cases, QHash<QUuid, qsizetype> &positions);
    static void sortGroups(const QList<CaseKeys> &keys, Order &order);

    explicit CaseIndex(CaseStore &store);
    ~CaseIndex() override;
    void follow();
    // Keys, positions and order of the whole list anew.
    void rebuild(const QList<CourtCase> &now);
    // The store's list as it is now (its revision, `size` cases) is the one the index follows.
    void followed(qsizetype size);
    // Takes what the decoding thread worked out for the list now in the store; false when there is none.
    bool adoptPrepared();
    void take(const Whole &w);
    void recount();
    // Adds (sign 1) or takes away (-1) one case's part of the counts and stats.
    void tally(const CaseKeys &k, int sign);
    void reindex();
    void sortAll();
    void reorder(const Change &change);
    void ensureSearch();
    // Works out every case's search text on a thread of low priority, so the first search finds them ready.
    void searchAhead();

    CaseStore *m_store;
    // The store's revision followed last: the index keeps no copy of the list, so that the store can edit in
    // place, and applies a change only when it starts from that revision.
    bool m_following = false;
    quint64 m_followedRevision = 0;
    qsizetype m_followedSize = 0;
    QList<CaseKeys> m_keys;
    QHash<QUuid, qsizetype> m_positions;
    Order m_order;
    std::array<qint64, 6> m_counts{};
    HearingStats m_stats;
    HFilters::Moment m_moment;
    QLocale m_locale = QLocale::system();
    bool m_searchMissing = false; // some keys' search text is still null
    // The search texts worked out ahead, for the list as it was at change m_aheadChange; a newer change
    // makes them void.
    std::future<QList<QString>> m_ahead;
    std::shared_ptr<std::atomic<bool>> m_aheadCancel;
    quint64 m_aheadChange = 0;
    quint64 m_changes = 0;
};
