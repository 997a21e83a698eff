#include "FuzzTargets.h"

#include "CaseListReader.h"
#include "RecordCoder.h"

namespace {

// Whether `id` is written in the input, in any case of its letters.
bool written(const QByteArray &lowerInput, const QUuid &id)
{
    return lowerInput.contains(id.toByteArray(QUuid::WithoutBraces).toLower());
}

// A hearing or an attachment without an id gets a new random one from each decoder: such ids, found in
// neither the input nor the other list, are taken as the same.
template <typename T>
void alignFreshIds(const QByteArray &lowerInput, const QList<T> &fast, QList<T> &general)
{
    for (qsizetype i = 0; i < qMin(fast.size(), general.size()); ++i)
        if (fast[i].id != general[i].id && !written(lowerInput, fast[i].id) &&
            !written(lowerInput, general[i].id))
            general[i].id = fast[i].id;
}

} // namespace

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
    QList<CourtCase> general = r.failed() ? QList<CourtCase>() : RecordCoder::readCases(r, v);
    if (r.failed())
        return QStringLiteral("the case file reader read what the general decoder refuses: %1")
            .arg(r.error());
    const QByteArray lowerInput = json.toLower();
    for (qsizetype i = 0; i < qMin(fast->size(), general.size()); ++i) {
        alignFreshIds(lowerInput, fast->at(i).hearings, general[i].hearings);
        alignFreshIds(lowerInput, fast->at(i).attachments, general[i].attachments);
    }
    if (!(*fast == general))
        return QStringLiteral("the case file reader and the general decoder read different cases");
    return {};
}
