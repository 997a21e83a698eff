#include "RecordCoder.h"

#include "CaseListReader.h"
#include "Clock.h"
#include "IsoDate.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>
#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace {

template <typename T> std::optional<T> finish(const JsonReader &r, T &&value, QString *error)
{
    if (r.failed()) {
        if (error)
            *error = r.error();
        return std::nullopt;
    }
    if (error)
        error->clear();
    return std::optional<T>(std::forward<T>(value));
}

// The records of a list, each an object named `what` in errors; the first bad one ends the reading.
template <typename T>
QList<T> readList(JsonReader &r, const QJsonValue &array, const QString &notAList, QLatin1StringView what,
                  T (*readOne)(JsonReader &, const QJsonObject &))
{
    QList<T> records;
    if (!array.isArray()) {
        r.fail(notAList);
        return records;
    }
    const QJsonArray a = array.toArray();
    records.reserve(a.size());
    for (const QJsonValue &v : a) {
        records.append(readOne(r, r.object(v, what)));
        if (r.failed())
            break;
    }
    return records;
}

// The stamp of a record that has none: whole seconds, as every stored date, so that the record reads back
// the same after it is saved.
QDateTime stampNow()
{
    return IsoDate::floorToSecond(Clock::now());
}

} // namespace

QJsonValue RecordCoder::parse(JsonReader &r, const QByteArray &json)
{
    QJsonParseError err;
    const QJsonDocument doc = QJsonDocument::fromJson(json, &err);
    if (err.error != QJsonParseError::NoError) {
        r.fail(QStringLiteral("not JSON (%1 at %2)").arg(err.errorString()).arg(err.offset));
        return {};
    }
    if (doc.isArray())
        return doc.array();
    return doc.object();
}

// --- writing ---------------------------------------------------------------------------------------------

void RecordCoder::write(JsonWriter &w, const Hearing &h)
{
    w.beginObject();
    w.key("id"_L1);
    w.uuid(h.id);
    w.key("date"_L1);
    w.date(h.date);
    w.key("hasTime"_L1);
    w.boolean(h.hasTime);
    w.key("room"_L1);
    w.string(h.room);
    w.key("kind"_L1);
    w.string(h.kind);
    w.key("postponed"_L1);
    w.boolean(h.postponed);
    w.key("note"_L1);
    w.string(h.note);
    w.endObject();
}

void RecordCoder::write(JsonWriter &w, const CaseAttachment &a)
{
    w.beginObject();
    w.key("id"_L1);
    w.uuid(a.id);
    w.key("name"_L1);
    w.string(a.name);
    if (a.file) {
        w.key("file"_L1);
        w.string(*a.file);
    }
    if (a.link) {
        w.key("link"_L1);
        w.string(*a.link);
    }
    w.key("actType"_L1);
    w.string(a.actType);
    if (a.actDate) {
        w.key("actDate"_L1);
        w.date(*a.actDate);
    }
    w.key("added"_L1);
    w.date(a.added);
    w.endObject();
}

void RecordCoder::write(JsonWriter &w, const CourtCase &c)
{
    w.beginObject();
    w.key("id"_L1);
    w.uuid(c.id);
    const std::pair<QLatin1StringView, const QString *> texts[] = {
        {"number"_L1, &c.number}, {"court"_L1, &c.court},         {"title"_L1, &c.title},
        {"judge"_L1, &c.judge},   {"plaintiff"_L1, &c.plaintiff}, {"defendant"_L1, &c.defendant},
        {"others"_L1, &c.others}, {"notes"_L1, &c.notes}};
    for (const auto &[key, value] : texts) {
        w.key(key);
        w.string(*value);
    }
    w.key("hearings"_L1);
    w.beginArray();
    for (const Hearing &h : c.hearings)
        write(w, h);
    w.endArray();
    w.key("attachments"_L1);
    w.beginArray();
    for (const CaseAttachment &a : c.attachments)
        write(w, a);
    w.endArray();
    w.key("archived"_L1);
    w.boolean(c.archived);
    w.key("created"_L1);
    w.date(c.created);
    w.key("updated"_L1);
    w.date(c.updated);
    w.endObject();
}

void RecordCoder::write(JsonWriter &w, const MatrixTask &t)
{
    w.beginObject();
    w.key("id"_L1);
    w.uuid(t.id);
    w.key("title"_L1);
    w.string(t.title);
    w.key("quadrant"_L1);
    w.integer(Quadrants::number(t.quadrant));
    w.key("done"_L1);
    w.boolean(t.done);
    if (t.due) {
        w.key("due"_L1);
        w.date(*t.due);
    }
    w.key("notes"_L1);
    w.string(t.notes);
    w.key("created"_L1);
    w.date(t.created);
    w.key("updated"_L1);
    w.date(t.updated);
    w.endObject();
}

void RecordCoder::writeCases(JsonWriter &w, const QList<CourtCase> &cases)
{
    w.beginArray();
    for (const CourtCase &c : cases)
        write(w, c);
    w.endArray();
}

void RecordCoder::writeTasks(JsonWriter &w, const QList<MatrixTask> &tasks)
{
    w.beginArray();
    for (const MatrixTask &t : tasks)
        write(w, t);
    w.endArray();
}

QByteArray RecordCoder::encodeCases(const QList<CourtCase> &cases, Style style)
{
    JsonWriter w(style, cases.size() * 2400); // a realistic case with three hearings and two acts
    writeCases(w, cases);
    return w.take();
}

QByteArray RecordCoder::encodeCase(const CourtCase &c, Style style)
{
    JsonWriter w(style);
    write(w, c);
    return w.take();
}

QByteArray RecordCoder::encodeTasks(const QList<MatrixTask> &tasks, Style style)
{
    JsonWriter w(style, tasks.size() * 300);
    writeTasks(w, tasks);
    return w.take();
}

QByteArray RecordCoder::encodeTask(const MatrixTask &t, Style style)
{
    JsonWriter w(style);
    write(w, t);
    return w.take();
}

// --- reading ---------------------------------------------------------------------------------------------

Hearing RecordCoder::readHearing(JsonReader &r, const QJsonObject &o)
{
    Hearing h;
    h.id = r.optionalUuid(o, "id"_L1).value_or(QUuid());
    if (h.id.isNull() && !JsonReader::has(o, "id"_L1))
        h.id = QUuid::createUuid();
    if (auto d = r.optionalDate(o, "date"_L1))
        h.date = *d;
    else if (!JsonReader::has(o, "date"_L1))
        r.fail(u"a hearing has no \"date\""_s);
    h.hasTime = r.flag(o, "hasTime"_L1, true);
    h.room = r.text(o, "room"_L1);
    h.kind = r.text(o, "kind"_L1);
    h.postponed = r.flag(o, "postponed"_L1, false);
    h.note = r.text(o, "note"_L1);
    return h;
}

CaseAttachment RecordCoder::readAttachment(JsonReader &r, const QJsonObject &o)
{
    CaseAttachment a;
    a.id = r.optionalUuid(o, "id"_L1).value_or(QUuid());
    if (a.id.isNull() && !JsonReader::has(o, "id"_L1))
        a.id = QUuid::createUuid();
    a.name = r.text(o, "name"_L1);
    a.file = r.optionalText(o, "file"_L1);
    a.link = r.optionalText(o, "link"_L1);
    a.actType = r.text(o, "actType"_L1);
    a.actDate = r.optionalDate(o, "actDate"_L1);
    a.added = r.optionalDate(o, "added"_L1).value_or(stampNow());
    return a;
}

CourtCase RecordCoder::readCase(JsonReader &r, const QJsonObject &o)
{
    CourtCase c;
    if (auto id = r.optionalUuid(o, "id"_L1))
        c.id = *id;
    else if (!JsonReader::has(o, "id"_L1))
        r.fail(u"a case has no \"id\""_s);
    c.number = r.text(o, "number"_L1);
    c.court = r.text(o, "court"_L1);
    c.title = r.text(o, "title"_L1);
    c.judge = r.text(o, "judge"_L1);
    c.plaintiff = r.text(o, "plaintiff"_L1);
    c.defendant = r.text(o, "defendant"_L1);
    c.others = r.text(o, "others"_L1);
    c.notes = r.text(o, "notes"_L1);
    const QJsonArray hearings = r.optionalArray(o, "hearings"_L1);
    c.hearings.reserve(hearings.size());
    for (const QJsonValue &v : hearings)
        c.hearings.append(readHearing(r, r.object(v, "hearing"_L1)));
    const QJsonArray attachments = r.optionalArray(o, "attachments"_L1);
    c.attachments.reserve(attachments.size());
    for (const QJsonValue &v : attachments)
        c.attachments.append(readAttachment(r, r.object(v, "attachment"_L1)));
    c.archived = r.flag(o, "archived"_L1, false);
    c.created = r.optionalDate(o, "created"_L1).value_or(stampNow());
    c.updated = r.optionalDate(o, "updated"_L1).value_or(c.created);
    return c;
}

MatrixTask RecordCoder::readTask(JsonReader &r, const QJsonObject &o)
{
    MatrixTask t;
    if (auto id = r.optionalUuid(o, "id"_L1))
        t.id = *id;
    else
        t.id = QUuid::createUuid();
    t.title = r.text(o, "title"_L1);
    const auto number = JsonReader::tryInteger(o, "quadrant"_L1);
    t.quadrant = Quadrants::fromNumber(number.value_or(0)).value_or(Quadrant::doNow);
    t.done = r.flag(o, "done"_L1, false);
    t.due = JsonReader::tryDate(o, "due"_L1);
    t.notes = r.text(o, "notes"_L1);
    t.created = JsonReader::tryDate(o, "created"_L1).value_or(stampNow());
    t.updated = JsonReader::tryDate(o, "updated"_L1).value_or(QDateTime::fromSecsSinceEpoch(0, Qt::UTC));
    return t;
}

QList<CourtCase> RecordCoder::readCases(JsonReader &r, const QJsonValue &array)
{
    return readList(r, array, u"the cases are not a list"_s, "case"_L1, &RecordCoder::readCase);
}

QList<MatrixTask> RecordCoder::readTasks(JsonReader &r, const QJsonValue &array)
{
    return readList(r, array, u"the tasks are not a list"_s, "task"_L1, &RecordCoder::readTask);
}

std::optional<QList<CourtCase>> RecordCoder::decodeCases(const QByteArray &json, QString *error)
{
    return decodeCases(json.constData(), size_t(json.size()), size_t(std::max(json.capacity(), json.size())),
                       error);
}

std::optional<QList<CourtCase>> RecordCoder::decodeCases(const char *bytes, size_t size, size_t capacity,
                                                         QString *error)
{
    // A list as we write it reads without a document tree; anything else is left to the general decode.
    if (std::optional<QList<CourtCase>> cases = CaseListReader::read(bytes, size, capacity)) {
        if (error)
            error->clear();
        return cases;
    }
    JsonReader r;
    const QJsonValue v = parse(r, QByteArray::fromRawData(bytes, qsizetype(size)));
    QList<CourtCase> cases = r.failed() ? QList<CourtCase>() : readCases(r, v);
    return finish(r, std::move(cases), error);
}

std::optional<CourtCase> RecordCoder::decodeCase(const QByteArray &json, QString *error)
{
    JsonReader r;
    const QJsonValue v = parse(r, json);
    CourtCase c = r.failed() ? CourtCase() : readCase(r, r.object(v, "case"_L1));
    return finish(r, std::move(c), error);
}

std::optional<QList<MatrixTask>> RecordCoder::decodeTasks(const QByteArray &json, QString *error)
{
    JsonReader r;
    const QJsonValue v = parse(r, json);
    QList<MatrixTask> tasks = r.failed() ? QList<MatrixTask>() : readTasks(r, v);
    return finish(r, std::move(tasks), error);
}

std::optional<MatrixTask> RecordCoder::decodeTask(const QByteArray &json, QString *error)
{
    JsonReader r;
    const QJsonValue v = parse(r, json);
    MatrixTask t = r.failed() ? MatrixTask() : readTask(r, r.object(v, "task"_L1));
    return finish(r, std::move(t), error);
}
