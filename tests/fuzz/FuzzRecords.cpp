/*
 * Puts the same input through four decoders in turn: a case list, a single case, a task list and a
 * single task. Each is given to roundTrip() with its matching encoder, and the first complaint
 * ends the run and is returned. An empty string means that no rule was broken, which includes
 * input that the decoders refuse.
 */
#include "FuzzTargets.h"

#include "RecordCoder.h"

namespace {

// What decodes is written back and read again: the same records, and the same bytes when written once more.
// A record that changes on the way through a save would change on every save.
template <typename T, typename Decode, typename Encode>
QString roundTrip(const QByteArray &json, Decode decode, Encode encode, const char *what)
{
    // Refused input is no failure, so the reason isn't asked for here. Only the second decode, on
    // the coder's own output, must succeed and reports its error.
    const std::optional<T> first = decode(json, nullptr);
    if (!first)
        return {};
    const QByteArray written = encode(*first, RecordCoder::Style::Compact);
    QString error;
    const std::optional<T> second = decode(written, &error);
    if (!second)
        return QStringLiteral("%1 written by the coder did not decode: %2").arg(QLatin1String(what), error);
    if (!(*second == *first))
        return QStringLiteral("%1 changed on the way through the coder").arg(QLatin1String(what));
    // Equal records aren't enough: output that varied between two writes would pass the comparison
    // above and is caught only here.
    if (encode(*second, RecordCoder::Style::Compact) != written)
        return QStringLiteral("%1 written twice gave different bytes").arg(QLatin1String(what));
    return {};
}

} // namespace

QString FuzzTargets::records(QByteArrayView input)
{
    const QByteArray json = input.toByteArray();
    QString failure = roundTrip<QList<CourtCase>>(
        json, [](const QByteArray &j, QString *e) { return RecordCoder::decodeCases(j, e); },
        [](const QList<CourtCase> &v, RecordCoder::Style s) { return RecordCoder::encodeCases(v, s); },
        "cases");
    // Later pairs run only while `failure` is empty, so an earlier message is not overwritten.
    if (failure.isEmpty())
        failure = roundTrip<CourtCase>(
            json, [](const QByteArray &j, QString *e) { return RecordCoder::decodeCase(j, e); },
            [](const CourtCase &v, RecordCoder::Style s) { return RecordCoder::encodeCase(v, s); }, "a case");
    if (failure.isEmpty())
        failure = roundTrip<QList<MatrixTask>>(
            json, [](const QByteArray &j, QString *e) { return RecordCoder::decodeTasks(j, e); },
            [](const QList<MatrixTask> &v, RecordCoder::Style s) { return RecordCoder::encodeTasks(v, s); },
            "tasks");
    if (failure.isEmpty())
        failure = roundTrip<MatrixTask>(
            json, [](const QByteArray &j, QString *e) { return RecordCoder::decodeTask(j, e); },
            [](const MatrixTask &v, RecordCoder::Style s) { return RecordCoder::encodeTask(v, s); },
            "a task");
    return failure;
}
