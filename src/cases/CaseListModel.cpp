#include "CaseListModel.h"

CaseListModel::CaseListModel(QObject *parent) : QAbstractListModel(parent) {}

void CaseListModel::setGroups(QList<CaseGroup> groups)
{
    beginResetModel();
    m_groups = std::move(groups);
    m_rows.clear();
    m_caseCount = 0;
    for (int g = 0; g < m_groups.size(); ++g) {
        m_rows.append({g, -1});
        for (int i = 0; i < m_groups.at(g).cases.size(); ++i)
            m_rows.append({g, i});
        m_caseCount += int(m_groups.at(g).cases.size());
    }
    endResetModel();
}

bool CaseListModel::isHeader(const QModelIndex &index) const
{
    return index.isValid() && index.row() < m_rows.size() && m_rows.at(index.row()).item < 0;
}

const CourtCase *CaseListModel::caseAt(const QModelIndex &index) const
{
    if (!index.isValid() || index.model() != this || index.row() >= m_rows.size())
        return nullptr;
    const Row &r = m_rows.at(index.row());
    return r.item < 0 ? nullptr : &m_groups.at(r.group).cases.at(r.item);
}

const CaseGroup *CaseListModel::groupAt(const QModelIndex &index) const
{
    if (!index.isValid() || index.model() != this || index.row() >= m_rows.size())
        return nullptr;
    return &m_groups.at(m_rows.at(index.row()).group);
}

QModelIndex CaseListModel::indexOf(const QUuid &caseId) const
{
    for (int row = 0; row < m_rows.size(); ++row) {
        const Row &r = m_rows.at(row);
        if (r.item >= 0 && m_groups.at(r.group).cases.at(r.item).id == caseId)
            return index(row);
    }
    return {};
}

int CaseListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant CaseListModel::data(const QModelIndex &index, int role) const
{
    const CaseGroup *group = groupAt(index);
    if (!group)
        return {};
    const CourtCase *c = caseAt(index);
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return c ? (c->number.isEmpty() ? c->title : c->number) : group->title;
    case HeaderRole:
        return c == nullptr;
    case CaseIdRole:
        return c ? QVariant::fromValue(c->id) : QVariant();
    case GroupIdRole:
        return group->id;
    case CountRole:
        return int(group->cases.size());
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
