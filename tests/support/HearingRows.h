#pragma once

// The hearings list as rows ("g.today(2)", then the cases' numbers), as a page's model shows it and as the
// reference query works it out afresh from a list: tests compare the two. Header only: the tests that use it
// link the cases library.
#include "CaseListModel.h"
#include "HearingsQuery.h"

#include <QStringList>

namespace HearingRows {

inline QStringList shown(const CaseListModel *model)
{
    QStringList rows;
    for (int r = 0; r < model->rowCount(); ++r) {
        const QModelIndex i = model->index(r);
        rows.append(model->isHeader(i) ? i.data(CaseListModel::GroupIdRole).toString() + u'(' +
                                             QString::number(i.data(CaseListModel::CountRole).toInt()) + u')'
                                       : model->caseAt(i)->number);
    }
    return rows;
}

inline QStringList expected(const QList<CourtCase> &cases, HFilter filter = HFilter::all,
                            const QString &search = {})
{
    QStringList rows;
    for (const CaseGroup &g : HearingsQuery::groups(HearingsQuery::filtered(cases, filter, search))) {
        rows.append(g.id + u'(' + QString::number(g.cases.size()) + u')');
        for (const CourtCase &c : g.cases)
            rows.append(c.number);
    }
    return rows;
}

} // namespace HearingRows
