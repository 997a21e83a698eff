/*
 * Looks up cases by normalised number, rebuilding its table on the first lookup after
 * invalidate().
 */
#include "CaseNumberIndex.h"

#include "CaseParser.h"

CaseNumberIndex::Found CaseNumberIndex::find(const QList<CourtCase> &cases, const QString &number)
{
    const QString key = CaseParser::normNumber(number);
    // Leaves the index stale, as no rebuild is needed to answer this.
    if (key.isEmpty())
        return {};
    if (m_stale)
        rebuild(cases);
    return m_found.value(key);
}

void CaseNumberIndex::rebuild(const QList<CourtCase> &cases)
{
    m_stale = false;
    m_found.clear();
    // Numbers of cases long gone are let go now and then, rather than tracked one by one.
    if (m_keys.size() > 2 * cases.size() + 1024)
        m_keys.clear();
    m_found.reserve(cases.size());
    for (const CourtCase &c : cases) {
        if (c.number.isEmpty())
            continue;
        auto known = m_keys.constFind(c.number);
        // Normalised forms outlive a rebuild, so only new numbers are parsed.
        if (known == m_keys.cend())
            known = m_keys.insert(c.number, CaseParser::normNumber(c.number));
        // Numbers that normalise to nothing would otherwise all count as equal.
        if (known->isEmpty())
            continue;
        Found &found = m_found[*known];
        // The count is 0 only for a fresh entry, so later duplicates raise it without replacing
        // the first id.
        if (found.count++ == 0)
            found.first = c.id;
    }
}
