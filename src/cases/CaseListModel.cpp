#include "CaseListModel.h"

#include "L10n.h"

#include <algorithm>

namespace {

// Past a handful of cases one reset costs the views less than a signal per row.
constexpr qsizetype rowByRowLimit = 64;

// The recent searches keep at most this many times the cases of the list, all steps together.
constexpr qsizetype keptCases = 4;

} // namespace

CaseListModel::CaseListModel(QObject *parent) : QAbstractListModel(parent) {}

void CaseListModel::setIndex(CaseIndex *index)
{
    m_index = index;
    rebuild();
}

bool CaseListModel::show(HFilter filter, const QString &needle)
{
    return search(filter, needle, false);
}

bool CaseListModel::search(HFilter filter, const QString &needle, bool reset)
{
    if (filter != m_filter)
        m_steps.clear();
    m_filter = filter;
    m_needle = needle;
    if (!m_index) {
        fillAll();
        return true;
    }
    const qsizetype from = narrowedStep(filter, needle);
    if (from >= 0 && m_steps.at(from).needle == needle)
        return showGroups(m_steps.at(from).groups, reset);
    Groups found = from >= 0 ? filtered(m_steps.at(from).groups, true) : filtered(allGroups(), false);
    // The steps past the one narrowed are of another query now.
    m_steps.resize(from + 1);
    Step step{needle, found, 0, 0};
    for (int g = 0; g < CaseKeys::groupCount; ++g) {
        step.size += found[g].size();
        if (from < 0 || found[g].constData() != m_steps.at(from).groups[g].constData())
            step.own += found[g].size();
    }
    m_steps.append(step);
    // A long query whose every key found a little less would keep a list of every case per key: a few
    // lists' worth is kept, the oldest steps go first.
    qsizetype kept = 0;
    for (const Step &s : std::as_const(m_steps))
        kept += s.own;
    while (m_steps.size() > 1 && kept > keptCases * std::max<qsizetype>(1, m_index->cases().size())) {
        kept -= m_steps.first().own;
        m_steps.removeFirst();
        // What it shared with the step gone is the first step's own now.
        kept += m_steps.first().size - m_steps.first().own;
        m_steps.first().own = m_steps.first().size;
    }
    return showGroups(std::move(found), reset);
}

CaseListModel::Work CaseListModel::work(HFilter filter, const QString &needle) const
{
    if (!m_index)
        return {};
    const qsizetype from = narrowedStep(filter, needle);
    if (from >= 0 && m_steps.at(from).needle == needle)
        return {0, m_steps.at(from).size};
    const qsizetype cases = from >= 0 ? m_steps.at(from).size : m_index->cases().size();
    return {cases, cases};
}

qsizetype CaseListModel::narrowedStep(HFilter filter, const QString &needle) const
{
    if (filter != m_filter)
        return -1;
    // Each step finds a part of what the one before it found: the last one the needle contains finds the
    // fewest cases the needle may find.
    for (qsizetype i = m_steps.size() - 1; i >= 0; --i)
        if (needle.contains(m_steps.at(i).needle))
            return i;
    return -1;
}

void CaseListModel::rebuild()
{
    ++m_revision;
    fillAll();
}

void CaseListModel::fillAll()
{
    m_steps.clear();
    if (!m_index) {
        beginResetModel();
        for (QList<qsizetype> &list : m_groups)
            list.clear();
        endResetModel();
        return;
    }
    search(m_filter, m_needle, true);
}

CaseListModel::Groups CaseListModel::allGroups() const
{
    Groups all;
    for (int g = 0; g < CaseKeys::groupCount; ++g)
        all[g] = m_index->order(CaseKeys::Group(g));
    return all;
}

CaseListModel::Groups CaseListModel::filtered(const Groups &from, bool share) const
{
    Groups shown;
    for (int g = 0; g < CaseKeys::groupCount; ++g) {
        const QList<qsizetype> &list = from[g];
        // A list of ours the search keeps whole is shared, not copied. The index's own lists are copied:
        // shared, the index's next edit would copy them whole.
        qsizetype kept = 0;
        while (kept < list.size() && shows(list.at(kept)))
            ++kept;
        if (kept == list.size() && share) {
            shown[g] = list;
            continue;
        }
        shown[g] = list.first(kept);
        for (qsizetype i = kept + 1; i < list.size(); ++i)
            if (shows(list.at(i)))
                shown[g].append(list.at(i));
    }
    return shown;
}

bool CaseListModel::showGroups(Groups groups, bool reset)
{
    // Rows that stay as they are need no reset (and no layout of the view).
    if (!reset && groups == m_groups)
        return false;
    beginResetModel();
    m_groups = std::move(groups);
    endResetModel();
    return true;
}

void CaseListModel::rememberShown()
{
    qsizetype size = 0;
    for (const QList<qsizetype> &list : m_groups)
        size += list.size();
    m_steps = {{m_needle, m_groups, size, size}};
}

bool CaseListModel::shows(qsizetype position) const
{
    return m_index->keys(position).includes(m_filter) && m_index->matches(position, m_needle);
}

void CaseListModel::apply(const CaseIndex::Change &change)
{
    if (!m_index)
        return;
    // What the other searches found may have changed with the cases. Let go of them first: the rows shown,
    // no longer shared with them, then change in place.
    m_steps.clear();
    applyRows(change);
    rememberShown();
}

void CaseListModel::applyRows(const CaseIndex::Change &change)
{
    if (change.reordered || change.size() > rowByRowLimit) {
        rebuild();
        return;
    }
    // Every row keeps its case under the case's new position; the rows of cases that are gone say nothing
    // until they leave.
    if (!change.moved.isEmpty())
        for (QList<qsizetype> &list : m_groups)
            for (qsizetype &position : list)
                position = change.moved.at(position);
    for (int g = 0; g < CaseKeys::groupCount; ++g)
        for (qsizetype i = m_groups[g].size() - 1; i >= 0; --i)
            if (m_groups[g].at(i) < 0)
                takeRow({g, i});

    if (change.changed.size() == 1) {
        const qsizetype position = change.changed.first();
        Place was;
        const bool shown = find(position, was);
        if (shown && shows(position)) {
            // In its place still: only the row itself is drawn again.
            const int group = m_index->keys(position).group;
            m_groups[was.group].removeAt(was.item);
            const qsizetype to = insertionPoint(group, position);
            m_groups[was.group].insert(was.item, position);
            if (group == was.group && to == was.item) {
                const QModelIndex row = index(headerRow(group) + 1 + int(to));
                Q_EMIT dataChanged(row, row);
                insertAdded(change);
                return;
            }
        }
    }
    // Out first, so that no case stands at a stale place while the others find theirs.
    for (qsizetype position : change.changed) {
        Place was;
        if (find(position, was))
            takeRow(was);
    }
    for (qsizetype position : change.changed)
        if (shows(position)) {
            const int group = m_index->keys(position).group;
            putRow(group, insertionPoint(group, position), position);
        }
    insertAdded(change);
}

void CaseListModel::insertAdded(const CaseIndex::Change &change)
{
    for (qsizetype position : change.added)
        if (shows(position)) {
            const int group = m_index->keys(position).group;
            putRow(group, insertionPoint(group, position), position);
        }
}

bool CaseListModel::find(qsizetype position, Place &place) const
{
    for (int g = 0; g < CaseKeys::groupCount; ++g) {
        const qsizetype i = m_groups[g].indexOf(position);
        if (i >= 0) {
            place = {g, i};
            return true;
        }
    }
    return false;
}

qsizetype CaseListModel::insertionPoint(int group, qsizetype position) const
{
    const QList<qsizetype> &list = m_groups[group];
    return std::upper_bound(list.begin(), list.end(), position,
                            [this](qsizetype a, qsizetype b) { return m_index->before(a, b); }) -
           list.begin();
}

void CaseListModel::takeRow(const Place &place)
{
    QList<qsizetype> &list = m_groups[place.group];
    const int header = headerRow(place.group);
    if (list.size() == 1) {
        beginRemoveRows({}, header, header + 1);
        list.clear();
        endRemoveRows();
        return;
    }
    const int row = header + 1 + int(place.item);
    beginRemoveRows({}, row, row);
    list.removeAt(place.item);
    endRemoveRows();
    const QModelIndex count = index(header);
    Q_EMIT dataChanged(count, count, {CountRole});
}

void CaseListModel::putRow(int group, qsizetype item, qsizetype position)
{
    QList<qsizetype> &list = m_groups[group];
    const int header = headerRow(group);
    if (list.isEmpty()) {
        beginInsertRows({}, header, header + 1);
        list.append(position);
        endInsertRows();
        return;
    }
    const int row = header + 1 + int(item);
    beginInsertRows({}, row, row);
    list.insert(item, position);
    endInsertRows();
    const QModelIndex count = index(header);
    Q_EMIT dataChanged(count, count, {CountRole});
}

int CaseListModel::headerRow(int group) const
{
    int row = 0;
    for (int g = 0; g < group; ++g)
        if (!m_groups[g].isEmpty())
            row += 1 + int(m_groups[g].size());
    return row;
}

CaseListModel::Place CaseListModel::placeOf(int row) const
{
    for (int g = 0; g < CaseKeys::groupCount; ++g) {
        const QList<qsizetype> &list = m_groups[g];
        if (list.isEmpty())
            continue;
        if (row <= list.size())
            return {g, row - 1};
        row -= 1 + int(list.size());
    }
    return {};
}

QList<CaseGroup> CaseListModel::groups() const
{
    QList<CaseGroup> out;
    for (int g = 0; g < CaseKeys::groupCount; ++g) {
        if (m_groups[g].isEmpty())
            continue;
        CaseGroup group;
        group.id = CaseKeys::groupId(CaseKeys::Group(g));
        group.title = L(group.id);
        for (qsizetype position : m_groups[g])
            group.cases.append(m_index->cases().at(position));
        out.append(group);
    }
    return out;
}

int CaseListModel::caseCount() const
{
    int n = 0;
    for (const QList<qsizetype> &list : m_groups)
        n += int(list.size());
    return n;
}

bool CaseListModel::isHeader(const QModelIndex &index) const
{
    if (!index.isValid() || index.model() != this)
        return false;
    const Place p = placeOf(index.row());
    return p.group >= 0 && p.item < 0;
}

qsizetype CaseListModel::positionAt(const QModelIndex &index) const
{
    if (!index.isValid() || index.model() != this || !m_index)
        return -1;
    const Place p = placeOf(index.row());
    if (p.group < 0 || p.item < 0)
        return -1;
    return m_groups[p.group].at(p.item);
}

const CourtCase *CaseListModel::caseAt(const QModelIndex &index) const
{
    const qsizetype position = positionAt(index);
    return position < 0 ? nullptr : &m_index->cases().at(position);
}

const CaseKeys *CaseListModel::keysAt(const QModelIndex &index) const
{
    const qsizetype position = positionAt(index);
    return position < 0 ? nullptr : &m_index->keys(position);
}

QModelIndex CaseListModel::indexOf(const QUuid &caseId) const
{
    if (!m_index)
        return {};
    const qsizetype position = m_index->position(caseId);
    Place p;
    if (position < 0 || !find(position, p))
        return {};
    return index(headerRow(p.group) + 1 + int(p.item));
}

int CaseListModel::rowCount(const QModelIndex &parent) const
{
    if (parent.isValid())
        return 0;
    int rows = 0;
    for (const QList<qsizetype> &list : m_groups)
        if (!list.isEmpty())
            rows += 1 + int(list.size());
    return rows;
}

QVariant CaseListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.model() != this)
        return {};
    const Place p = placeOf(index.row());
    if (p.group < 0)
        return {};
    const CourtCase *c = caseAt(index);
    const QString group = CaseKeys::groupId(CaseKeys::Group(p.group));
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        if (p.item >= 0)
            return c ? (c->number.isEmpty() ? c->title : c->number) : QVariant();
        return L(group);
    case HeaderRole:
        return p.item < 0;
    case CaseIdRole:
        return c ? QVariant::fromValue(c->id) : QVariant();
    case GroupIdRole:
        return group;
    case CountRole:
        return int(m_groups[p.group].size());
    default:
        return {};
    }
}

Qt::ItemFlags CaseListModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    // Case rows are editable only so that the number can be selected and copied in place.
    return isHeader(index) ? Qt::ItemIsEnabled
                           : Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable;
}
