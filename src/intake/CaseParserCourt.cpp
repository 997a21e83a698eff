#include "CaseParser.h"

namespace CaseParser {

QString court(const QStringList &, const QString &)
{
    return {};
}

QString courtNominative(const QString &name)
{
    return name;
}

} // namespace CaseParser
