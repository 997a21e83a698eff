#pragma once

#include "HearingsQuery.h"

#include <QAbstractListModel>
#include <QList>
#include <QUuid>

// The hearings table as one flat list: each date group is a header row followed by one row per case of the
// group, in the group's order. Rebuilt as a whole whenever the groups change.
class CaseListModel : public QAbstractListModel
{
    Q_OBJECT
public:
    enum Role
    {
        HeaderRole = Qt::UserRole + 1, // bool: a group's header row
        CaseIdRole,                    // QUuid of a case row
        GroupIdRole,                   // the group key of either kind of row
        CountRole,                     // cases in the group (header rows)
    };

    explicit CaseListModel(QObject *parent = nullptr);

    void setGroups(QList<CaseGroup> groups);
    const QList<CaseGroup> &groups() const { return m_groups; }
    int caseCount() const { return m_caseCount; }

    bool isHeader(const QModelIndex &index) const;
    // The case of a case row, or none for a header row and an invalid index.
    const CourtCase *caseAt(const QModelIndex &index) const;
    // The group of either kind of row.
    const CaseGroup *groupAt(const QModelIndex &index) const;
    QModelIndex indexOf(const QUuid &caseId) const;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

private:
    struct Row
    {
        int group;
        int item; // -1 for the group's header
    };

    QList<CaseGroup> m_groups;
    QList<Row> m_rows;
    int m_caseCount = 0;
};
