#pragma once

#include "CaseIndex.h"

#include <QAbstractListModel>
#include <QList>
#include <QPointer>
#include <QUuid>
#include <array>

// The hearings table as one flat list: each date group is a header row followed by one row per case of the
// group, in the group's order. Shows the cases of a case index that the filter includes and the search finds;
// a change of the cases moves, adds or removes only the rows of the cases it touched.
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

    // Shows the cases of `index` (none without one), from scratch.
    void setIndex(CaseIndex *index);
    // `needle` as CaseKeys::searchable() makes it. A search looks only at the cases found by the last of
    // the recent searches it contains: a longer needle at the rows shown, a needle shortened again at what
    // it found before (none at all when it is one of them).
    // Returns whether the rows shown changed.
    bool show(HFilter filter, const QString &needle);
    // What show() would do for this search: the cases it would look at, and the rows it may show at most.
    struct Work
    {
        qsizetype tested = 0;
        qsizetype rows = 0;
    };
    Work work(HFilter filter, const QString &needle) const;
    // Orders and shows every case again.
    void rebuild();
    // Changes whenever a case shown may have changed without a row of its own saying so (a rebuild); not
    // for another filter or search over the same cases.
    quint64 revision() const { return m_revision; }
    // Follows one change of the index.
    void apply(const CaseIndex::Change &change);

    // The groups as shown, copied.
    QList<CaseGroup> groups() const;
    int caseCount() const;

    bool isHeader(const QModelIndex &index) const;
    // The case of a case row, or none for a header row and an invalid index.
    const CourtCase *caseAt(const QModelIndex &index) const;
    const CaseKeys *keysAt(const QModelIndex &index) const;
    QModelIndex indexOf(const QUuid &caseId) const;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

private:
    struct Place
    {
        int group = -1;
        qsizetype item = -1; // -1 for the group's header
    };
    Place placeOf(int row) const;
    // The index's case as a position in the case index, or -1 for a header row and an invalid index.
    qsizetype positionAt(const QModelIndex &index) const;
    int headerRow(int group) const;
    bool shows(qsizetype position) const;
    // Where a case goes in a group's shown list.
    qsizetype insertionPoint(int group, qsizetype position) const;
    bool find(qsizetype position, Place &place) const;
    void takeRow(const Place &place);
    void putRow(int group, qsizetype item, qsizetype position);
    void insertAdded(const CaseIndex::Change &change);
    using Groups = std::array<QList<qsizetype>, CaseKeys::groupCount>;
    Groups allGroups() const;
    Groups filtered(const Groups &from, bool share) const;
    // `reset`: the cases may have changed under the same positions.
    bool search(HFilter filter, const QString &needle, bool reset);
    bool showGroups(Groups groups, bool reset);
    void applyRows(const CaseIndex::Change &change);
    void fillAll();
    // The rows shown now as the only search remembered (after a change of the cases).
    void rememberShown();
    // The remembered search that `needle` narrows the most, or -1.
    qsizetype narrowedStep(HFilter filter, const QString &needle) const;

    QPointer<CaseIndex> m_index;
    HFilter m_filter = HFilter::all;
    QString m_needle;
    quint64 m_revision = 0;
    // Positions in the index, per group, in the order shown.
    Groups m_groups;
    // Recent searches on this filter and what they found, each needle containing the one before it (so
    // each finds a part of what the one before found): typing a query and deleting it again walks them.
    struct Step
    {
        QString needle;
        Groups groups;
        qsizetype size = 0; // cases found
        qsizetype own = 0;  // of them, those in lists not shared with the step before
    };
    QList<Step> m_steps;
};
