#include "FuzzTargets.h"

#include "CaseParser.h"
#include "TextDecoder.h"

// The act's text as the reader would hand it over, through the whole parser, twice: it keeps no state
// between acts, so the same text gives the same fields.
QString FuzzTargets::parser(QByteArrayView input)
{
    const QString text = TextDecoder::utf8Lossy(input);
    const ParsedAct first = CaseParser::parse(text);
    if (!(CaseParser::parse(text) == first))
        return QStringLiteral("the same text parsed twice gave different fields");
    return {};
}
