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
    QString error;
    const std::optional<QList<CourtCase>> general = RecordCoder::decodeCases(json, &error);
    if (!general)
        return QStringLiteral("the case file reader read what the general decoder refuses: %1").arg(error);
    if (!(*fast == *general))
        return QStringLiteral("the case file reader and the general decoder read different cases");
    return {};
}
