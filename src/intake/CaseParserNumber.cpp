#include "CaseParser.h"

namespace CaseParser {

QString caseNumber(const QString &)
{
    return {};
}

} // namespace CaseParser
