#pragma once

#include "CourtCase.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QUuid>

// The cases of a workspace by their case number as CaseParser::normNumber compares numbers, to find the case
// an act belongs to. Worked out again on the first lookup after the list changed; every distinct stored
// number is normalised once for as long as it stays in use, so that pass is a hash lookup per case. Main
// thread only.
class CaseNumberIndex
{
public:
    struct Found
    {
        QUuid first;         // the first of them in list order
        qsizetype count = 0; // how many cases have the number
    };

    // The cases of `cases` whose number is `number`; none for an empty number. `cases` must be the list the
    // index follows: the same list, unless invalidate() was called since.
    Found find(const QList<CourtCase> &cases, const QString &number);
    // The list changed.
    void invalidate() { m_stale = true; }

private:
    void rebuild(const QList<CourtCase> &cases);

    QHash<QString, QString> m_keys; // stored number → its normalised form
    QHash<QString, Found> m_found;  // normalised number → its cases
    bool m_stale = true;
};
