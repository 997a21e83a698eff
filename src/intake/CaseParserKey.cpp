/*
 * Returns a number exactly as given, and for any input reports no tokens, zero similarity and
 * neither string as more complete.
 */
#include "CaseParser.h"

namespace CaseParser {

QString normNumber(const QString &number)
{
    return number;
}

QSet<QString> tokens(const QString &)
{
    return {};
}

double similarity(const QString &, const QString &)
{
    return 0;
}

bool moreComplete(const QString &, const QString &)
{
    return false;
}

} // namespace CaseParser
