/*
 * Runs the RTF detection and the reader on arbitrary bytes; a read that fails must leave its text
 * empty.
 */
#include "FuzzTargets.h"

#include "RtfReader.h"

QString FuzzTargets::rtf(QByteArrayView input)
{
    const QByteArray bytes = input.toByteArray();
    RtfReader::looksLikeRtf(bytes);
    const ActResult result = RtfReader::read(bytes);
    if (!result.ok() && !result.text.isEmpty())
        return QStringLiteral("a failed read came with text");
    return {};
}
