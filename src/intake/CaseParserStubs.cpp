// Temporary empty extractors for dates, hearing, room and parties, so the parser links until they are
// written.
#include "CaseParser.h"

namespace CaseParser {

#ifndef PELLANOR_PARSER_HAS_DATES
QList<FoundDate> findDates(const QString &)
{
    return {};
}

int monthNum(const QString &)
{
    return 0;
}

std::optional<QTime> time(qsizetype, qsizetype, const QString &)
{
    return std::nullopt;
}

bool excluded(const QString &, const FoundDate &)
{
    return false;
}

void hearing(const QString &, ParsedAct &) {}

QString room(const QString &, qsizetype)
{
    return {};
}

bool isPostponement(const QString &)
{
    return false;
}
#endif

#ifndef PELLANOR_PARSER_HAS_PARTIES
void parties(const QString &, const QStringList &, ParsedAct &) {}

QString hyNominative(const QString &name)
{
    return name;
}
#endif

} // namespace CaseParser
