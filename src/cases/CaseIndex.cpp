#include "CaseIndex.h"

#include "CaseStore.h"
#include "RecordFields.h"

#include <QThread>
#include <algorithm>
#include <functional>
#include <future>
#include <sys/resource.h>

namespace {

// A thread works out the keys of at least this many cases of a long list.
constexpr qsizetype casesPerThread = 1000;

// Past a handful of changed cases ordering every case again is as quick.
constexpr qsizetype oneByOneLimit = 64;

// Two copies of one case that share every text and list, as the copies of an unchanged case in the store's
// lists do: equal without comparing a character.
bool sameData(const CourtCase &a, const CourtCase &b)
{
    return RecordFields::same<RecordFields::sharedCopies>(a, b);
}

// Runs `work` over [0, count) in a few parts at once, one part per thread for a long range.
void inParts(qsizetype count, const std::function<void(qsizetype, qsizetype)> &work)
{
    const qsizetype threads =
        std::clamp<qsizetype>(count / casesPerThread, 1, std::clamp(QThread::idealThreadCount(), 1, 4));
    const qsizetype step = (count + threads - 1) / threads;
    std::vector<std::future<void>> others;
    for (qsizetype t = 1; t < threads; ++t)
        others.push_back(
            std::async(std::launch::async, work, std::min(count, t * step), std::min(count, (t + 1) * step)));
    work(0, std::min(count, step));
    for (std::future<void> &f : others)
        f.get();
}

const QList<CourtCase> &noCases()
{
    static const QList<CourtCase> none;
    return none;
}

bool sameMoment(const HFilters::Moment &a, const HFilters::Moment &b)
{
    return a.today == b.today && a.dayStart == b.dayStart && a.weekEnd == b.weekEnd;
}

} // namespace

CaseIndex &CaseIndex::of(CaseStore &store)
{
    if (auto *index = store.findChild<CaseIndex *>(QString(), Qt::FindDirectChildrenOnly))
        return *index;
    return *new CaseIndex(store);
}

CaseIndex::CaseIndex(CaseStore &store) : QObject(&store), m_store(&store), m_moment(HFilters::Moment::now())
{
    // A store still decoding a big file is followed from when its cases land, without waiting for them here;
    // the decoding thread works out their keys and order meanwhile.
    m_followedRevision = store.revision(); // the empty list of a store still decoding
    if (store.isReady())
        followed(store.cases().size());
    else
        store.setPreparer(preparer());
    const QList<CourtCase> &list = cases();
    m_keys.reserve(list.size());
    for (const CourtCase &c : list)
        m_keys.append(CaseKeys::of(c, m_moment, m_locale));
    reindex();
    sortAll();
    recount();
    connect(&store, &CaseStore::casesChanged, this, &CaseIndex::follow);
}

bool CaseIndex::checkDay()
{
    const HFilters::Moment now = HFilters::Moment::now();
    if (sameMoment(now, m_moment))
        return false;
    m_moment = now;
    const QList<CourtCase> &list = cases();
    for (qsizetype i = 0; i < list.size(); ++i)
        m_keys[i].setDay(list.at(i), m_moment);
    sortAll();
    recount();
    Q_EMIT rebuilt();
    return true;
}

std::shared_ptr<const CaseIndex::Whole>
CaseIndex::whole(const QList<CourtCase> &cases, const HFilters::Moment &moment, const QLocale &locale)
{
    auto w = std::make_shared<Whole>();
    w->moment = moment;
    // Each case's keys on their own: a long list is shared among a few threads.
    w->keys.resize(cases.size());
    CaseKeys *out = w->keys.data();
    inParts(cases.size(), [&cases, out, &moment, locale](qsizetype from, qsizetype to) {
        for (qsizetype i = from; i < to; ++i)
            out[i] = CaseKeys::of(cases.at(i), moment, locale, CaseKeys::Search::later);
    });
    indexPositions(cases, w->positions);
    sortGroups(w->keys, w->order);
    return w;
}

CaseStore::Preparer CaseIndex::preparer()
{
    return [moment = HFilters::Moment::now(), locale = QLocale::system()](const QList<CourtCase> &cases) {
        return std::shared_ptr<const PreparedCases>(whole(cases, moment, locale));
    };
}

bool CaseIndex::adoptPrepared()
{
    // Another preparer's work (none in the application) is not ours to take; the store gives it only while
    // the list it was worked out for is in place.
    const auto w = std::dynamic_pointer_cast<const Whole>(m_store->takePrepared());
    if (!w || m_followedSize != 0)
        return false;
    // Taken for the day the index has, which is still today: a day passed meanwhile changes every group.
    if (!sameMoment(w->moment, m_moment) || !sameMoment(HFilters::Moment::now(), m_moment))
        return false;
    take(*w);
    return true;
}

void CaseIndex::take(const Whole &w)
{
    followed(w.keys.size());
    m_keys = w.keys;
    m_positions = w.positions;
    m_order = w.order;
    recount();
    // Not worked out here: shown cases need none. A thread that gives way to the interface prepares them
    // for the first search.
    m_searchMissing = true;
    searchAhead();
}

CaseIndex::~CaseIndex()
{
    if (m_aheadCancel)
        m_aheadCancel->store(true);
}

void CaseIndex::searchAhead()
{
    if (m_aheadCancel)
        m_aheadCancel->store(true); // whatever it was doing is for an older list
    m_aheadCancel = std::make_shared<std::atomic<bool>>(false);
    m_aheadChange = m_changes;
    m_ahead =
        std::async(std::launch::async, [list = cases(), locale = m_locale, cancel = m_aheadCancel]() mutable {
            setpriority(PRIO_PROCESS, 0, 10); // on Linux this thread only
            QList<QString> texts;
            texts.reserve(list.size());
            for (const CourtCase &c : std::as_const(list)) {
                if (cancel->load(std::memory_order_relaxed)) {
                    texts.clear();
                    break;
                }
                texts.append(CaseKeys::searchText(c, locale));
            }
            // Let go of the list at once: while it is shared, an edit of the store would copy it.
            list = QList<CourtCase>();
            return texts;
        });
}

void CaseIndex::ensureSearch()
{
    if (!m_searchMissing)
        return;
    m_searchMissing = false;
    if (m_ahead.valid()) {
        // Not done yet, or for a list changed since: the threads below are quicker.
        if (m_aheadChange != m_changes ||
            m_ahead.wait_for(std::chrono::seconds(0)) != std::future_status::ready)
            m_aheadCancel->store(true);
        const QList<QString> texts = m_ahead.get();
        if (m_aheadChange == m_changes && texts.size() == m_keys.size())
            for (qsizetype i = 0; i < texts.size(); ++i)
                if (m_keys.at(i).search.isNull())
                    m_keys[i].search = texts.at(i);
    }
    QList<qsizetype> missing;
    for (qsizetype i = 0; i < m_keys.size(); ++i)
        if (m_keys.at(i).search.isNull())
            missing.append(i);
    CaseKeys *keys = m_keys.data(); // detached here, before the threads write to it
    const QList<CourtCase> &list = cases();
    inParts(missing.size(), [&](qsizetype from, qsizetype to) {
        const QLocale locale = m_locale; // one of its own per thread
        for (qsizetype i = from; i < to; ++i)
            keys[missing.at(i)].search = CaseKeys::searchText(list.at(missing.at(i)), locale);
    });
}

bool CaseIndex::matches(qsizetype position, const QString &needle)
{
    if (needle.isEmpty())
        return true;
    ensureSearch();
    return m_keys.at(position).matches(needle);
}

const QList<CourtCase> &CaseIndex::cases() const
{
    return m_following ? m_store->cases() : noCases();
}

void CaseIndex::followed(qsizetype size)
{
    m_following = true;
    m_followedRevision = m_store->revision();
    m_followedSize = size;
}

void CaseIndex::rebuild(const QList<CourtCase> &now)
{
    take(*whole(now, m_moment, m_locale));
}

void CaseIndex::follow()
{
    ++m_changes;
    if (adoptPrepared()) {
        Q_EMIT rebuilt();
        return;
    }
    const QList<CourtCase> &now = m_store->cases();
    // Followed already (a list the store only announced again, or a change made inside another's signal).
    if (m_following && m_followedRevision == m_store->revision())
        return;
    const CaseStore::Change &info = m_store->change();
    // The change applies to what this index holds only when it followed the very revision the change started
    // from; a change the store does not describe (its decode landed) starts from nothing followed yet.
    bool fromFollowed = info.from == m_followedRevision;
    if (info.kind == CaseStore::Change::Kind::none)
        fromFollowed = m_followedSize == 0;
    const HFilters::Moment moment = HFilters::Moment::now();
    // A new day changes every case's groups anyway; a long first list (one decoded before this index could
    // ask for its keys) has every case new. Worked out as a decoding thread does, a few threads at once.
    if (!fromFollowed || !sameMoment(moment, m_moment) ||
        (m_followedSize == 0 && now.size() > oneByOneLimit)) {
        m_moment = moment;
        rebuild(now);
        Q_EMIT rebuilt();
        return;
    }

    // One case edited in place: only it is looked at, not every case of a long list.
    if (info.kind == CaseStore::Change::Kind::edited) {
        const qsizetype at = info.position;
        if (at >= now.size() || now.size() != m_followedSize || now.at(at).id != info.before->id) {
            rebuild(now);
            Q_EMIT rebuilt();
            return;
        }
        const bool same = sameData(*info.before, now.at(at)) || *info.before == now.at(at);
        followed(now.size());
        if (same)
            return;
        tally(m_keys.at(at), -1);
        m_keys[at] = CaseKeys::of(now.at(at), m_moment, m_locale);
        tally(m_keys.at(at), 1);
        Change change;
        change.changed = {at};
        reorder(change);
        Q_EMIT changed(change);
        return;
    }

    const QList<CourtCase> &previous = info.previous ? *info.previous : noCases();
    Change change;
    QList<qsizetype> moved(previous.size(), -1);
    QList<CaseKeys> keys(now.size());
    bool inPlace = now.size() == previous.size();
    qsizetype lastKept = -1;
    for (qsizetype i = 0; i < now.size(); ++i) {
        const CourtCase &c = now.at(i);
        qsizetype old = i < previous.size() && previous.at(i).id == c.id ? i : m_positions.value(c.id, -1);
        if (old >= 0 && moved.at(old) >= 0)
            old = -1; // a second case with the same id
        if (old < 0) {
            keys[i] = CaseKeys::of(c, m_moment, m_locale);
            change.added.append(i);
            inPlace = false;
            continue;
        }
        moved[old] = i;
        if (old != i)
            inPlace = false;
        if (old < lastKept)
            change.reordered = true;
        lastKept = old;
        const CourtCase &before = previous.at(old);
        if (sameData(before, c) || before == c) {
            keys[i] = std::move(m_keys[old]);
        } else {
            keys[i] = CaseKeys::of(c, m_moment, m_locale);
            change.changed.append(i);
        }
    }
    for (qsizetype old = 0; old < moved.size(); ++old)
        if (moved.at(old) < 0)
            change.removed.append(old);
    if (!inPlace)
        change.moved = std::move(moved);
    followed(now.size());
    m_keys = std::move(keys);
    if (!inPlace)
        reindex();
    else if (change.changed.isEmpty())
        return;
    reorder(change);
    recount();
    Q_EMIT changed(change);
}

void CaseIndex::sortAll()
{
    sortGroups(m_keys, m_order);
}

void CaseIndex::sortGroups(const QList<CaseKeys> &keys, Order &order)
{
    // Each case's order key laid out beside its position: sorting then reads one small array instead of each
    // case's keys, in the order before() gives.
    struct Item
    {
        CaseKeys::OrderKey key;
        qsizetype position;
    };
    std::array<std::vector<Item>, CaseKeys::groupCount> items;
    for (qsizetype i = 0; i < keys.size(); ++i) {
        const CaseKeys &k = keys.at(i);
        items[k.group].push_back({k.orderKey(), i});
    }
    for (int g = 0; g < CaseKeys::groupCount; ++g) {
        std::vector<Item> &list = items[g];
        std::sort(list.begin(), list.end(), [](const Item &a, const Item &b) {
            const int c = CaseKeys::compare(a.key, b.key);
            return c != 0 ? c < 0 : a.position < b.position;
        });
        order[g].resize(qsizetype(list.size()));
        for (size_t i = 0; i < list.size(); ++i)
            order[g][qsizetype(i)] = list[i].position;
    }
}

void CaseIndex::reorder(const Change &change)
{
    if (change.reordered || change.size() > oneByOneLimit) {
        sortAll();
        return;
    }
    if (!change.moved.isEmpty())
        for (QList<qsizetype> &list : m_order) {
            for (qsizetype &position : list)
                position = change.moved.at(position);
            list.removeAll(-1);
        }
    for (qsizetype position : change.changed)
        for (QList<qsizetype> &list : m_order)
            if (list.removeOne(position))
                break;
    for (const QList<qsizetype> *positions : {&change.changed, &change.added})
        for (qsizetype position : *positions) {
            QList<qsizetype> &list = m_order[m_keys.at(position).group];
            list.insert(std::upper_bound(list.begin(), list.end(), position,
                                         [this](qsizetype a, qsizetype b) { return before(a, b); }),
                        position);
        }
}

void CaseIndex::reindex()
{
    indexPositions(cases(), m_positions);
}

void CaseIndex::indexPositions(const QList<CourtCase> &cases, QHash<QUuid, qsizetype> &positions)
{
    positions.clear();
    positions.reserve(cases.size());
    for (qsizetype i = cases.size() - 1; i >= 0; --i)
        positions.insert(cases.at(i).id, i);
}

void CaseIndex::recount()
{
    m_counts.fill(0);
    m_stats = {};
    for (qsizetype i = 0; i < m_keys.size(); ++i)
        tally(m_keys.at(i), 1);
}

void CaseIndex::tally(const CaseKeys &k, int sign)
{
    for (int f = 0; f < 6; ++f)
        if (k.filters & (1u << f))
            m_counts[f] += sign;
    if (k.includes(HFilter::archive)) // the keys of an archived case, and of no other
        return;
    m_stats.cases += sign;
    m_stats.today += sign * k.todayHearings;
    m_stats.week += sign * k.weekHearings;
    m_stats.upcoming += sign * k.upcomingHearings;
}
