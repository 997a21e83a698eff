#include "CaseParser.h"

namespace CaseParser {

QString actType(const QString &)
{
    return {};
}

QString judge(const QString &)
{
    return {};
}

QString fixInitials(const QString &name)
{
    return name;
}

QString nominative(const QString &name)
{
    return name;
}

} // namespace CaseParser
