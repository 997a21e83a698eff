#include "FuzzTargets.h"

#include "CaseListReader.h"
#include "RecordCoder.h"

// The fast case file reader either gives up (and the general decoder reads the file) or gives exactly what
// the general decoder gives: a list it reads differently would be saved back differently.
QString FuzzTargets::caselist(QByteArrayView input)
{
    const QByteArray json = input.toByteArray();
    const std::optional<QList<CourtCase>> fast = CaseListReader::read(json);
    if (!fast)
        return {};
    // The general decoder itself: decodeCases would try the fast reader first.
    JsonReader r;
    const QJsonValue v = RecordCoder::parse(r, json);
    const QList<CourtCase> general = r.failed() ? QList<CourtCase>() : RecordCoder::readCases(r, v);
    if (r.failed())
        return QStringLiteral("the case file reader read what the general decoder refuses: %1")
            .arg(r.error());
    if (!(*fast == general))
        return QStringLiteral("the case file reader and the general decoder read different cases");
    return {};
}
