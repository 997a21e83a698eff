/*
 * Turns case and task records into JSON and back. Cases, hearings and acts go through templates
 * that walk the RecordFields tables, while tasks, which have no table there, are written and read
 * field by field. Encoding passes one JsonWriter down through the nested records and takes its
 * bytes at the end. Decoding passes one JsonReader down the same way; a failure is recorded in it
 * rather than returned, so a caller of the read methods has to ask failed() before using the
 * result, as finish() does for the decode methods.
 */
#include "RecordCoder.h"

#include "CaseListReader.h"
#include "Clock.h"
#include "IsoDate.h"
#include "RecordFields.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>
#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace {

// Ends a decode: a failure noted by the reader throws the value away, however much of it was read.
// A success empties `error`, so a string used for several decodes holds no earlier message.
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
        // The record that failed is still in the list when the loop stops; the list is of use only
        // if the reader has not failed.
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

QLatin1StringView latin1(std::string_view s)
{
    return QLatin1StringView(s.data(), qsizetype(s.size()));
}

// Declared ahead because the two templates call each other: a case writes its list of hearings,
// and each hearing is a record again.
template <class T> void writeValue(JsonWriter &w, const T &v);

// A record as its table lists it; an optional field that is not set is left out.
template <RecordFields::Record R> void writeRecord(JsonWriter &w, const R &record)
{
    w.beginObject();
    RecordFields::forEach<R>([&](const auto &f) {
        using T = typename std::decay_t<decltype(f)>::Type;
        const T &v = record.*f.member;
        if constexpr (RecordFields::IsOptional<T>::value) {
            if (!v)
                return;
            w.key(latin1(f.key));
            writeValue(w, *v);
        } else {
            w.key(latin1(f.key));
            writeValue(w, v);
        }
    });
    w.endObject();
}

template <class T> void writeValue(JsonWriter &w, const T &v)
{
    if constexpr (std::is_same_v<T, QUuid>)
        w.uuid(v);
    else if constexpr (std::is_same_v<T, QString>)
        w.string(v);
    else if constexpr (std::is_same_v<T, bool>)
        w.boolean(v);
    else if constexpr (std::is_same_v<T, QDateTime>)
        w.date(v);
    else {
        // A table field of a new type stops the build here until it gets a branch above;
        // readRecord() needs one as well.
        static_assert(RecordFields::RecordList<T>, "a field of a type the coder does not know");
        w.beginArray();
        for (const auto &e : v)
            writeRecord(w, e);
        w.endArray();
    }
}

// Starts from a default-made record and fills it in table order, so a field can fall back on one
// listed before it. `missing` is asked for ids and plain dates only; the table's Missing option
// has no effect on texts, flags, optional fields or lists.
template <RecordFields::Record R> R readRecord(JsonReader &r, const QJsonObject &o)
{
    R record;
    RecordFields::forEach<R>([&](const auto &f) {
        using RecordFields::Missing;
        using T = typename std::decay_t<decltype(f)>::Type;
        const QLatin1StringView key = latin1(f.key);
        T &v = record.*f.member;
        // Absent, or for a stamp also null.
        const auto missing = [&] {
            switch (f.missing) {
            case Missing::keep:
                break;
            case Missing::fails:
                if (!JsonReader::has(o, key))
                    r.fail(u"a %1 has no \"%2\""_s.arg(latin1(RecordFields::Table<R>::name), key));
                break;
            case Missing::freshId:
                // The lambda is compiled for every field type, and a new id could not be assigned
                // to a date; if constexpr drops the line there.
                if constexpr (std::is_same_v<T, QUuid>) {
                    if (!JsonReader::has(o, key))
                        v = QUuid::createUuid();
                }
                break;
            case Missing::now:
                if constexpr (std::is_same_v<T, QDateTime>)
                    v = stampNow();
                break;
            case Missing::orElse:
                // A case with neither stamp gets now for `created`, then that same value for
                // `updated`, not a second reading of the clock.
                v = record.*f.orElse;
                break;
            }
        };
        if constexpr (std::is_same_v<T, QUuid>) {
            if (auto id = r.optionalUuid(o, key))
                v = *id;
            else
                missing();
        } else if constexpr (std::is_same_v<T, QDateTime>) {
            if (auto d = r.optionalDate(o, key))
                v = *d;
            else
                missing();
        } else if constexpr (std::is_same_v<T, QString>) {
            v = r.text(o, key);
        } else if constexpr (std::is_same_v<T, bool>) {
            v = r.flag(o, key, v); // a new record holds the default
        } else if constexpr (std::is_same_v<T, std::optional<QString>>) {
            v = r.optionalText(o, key);
        } else if constexpr (std::is_same_v<T, std::optional<QDateTime>>) {
            v = r.optionalDate(o, key);
        } else {
            static_assert(RecordFields::RecordList<T>, "a field of a type the coder does not know");
            using E = typename RecordFields::ListOf<T>::Element;
            const QJsonArray items = r.optionalArray(o, key);
            v.reserve(items.size());
            // A bad hearing or act marks the reader shared by the whole document, so the case and
            // the list around it fail too.
            for (const QJsonValue &item : items)
                v.append(readRecord<E>(r, r.object(item, latin1(RecordFields::Table<E>::name))));
        }
    });
    return record;
}

} // namespace

// Gives an array or an object; after a syntax error the value is null and the reader holds the
// message with its offset.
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
    writeRecord(w, h);
}

void RecordCoder::write(JsonWriter &w, const CaseAttachment &a)
{
    writeRecord(w, a);
}

void RecordCoder::write(JsonWriter &w, const CourtCase &c)
{
    writeRecord(w, c);
}

// Tasks have no field table: a member added to MatrixTask must be added by hand here, in
// readTask() and in the task's == and qHash().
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
    return readRecord<Hearing>(r, o);
}

CaseAttachment RecordCoder::readAttachment(JsonReader &r, const QJsonObject &o)
{
    return readRecord<CaseAttachment>(r, o);
}

CourtCase RecordCoder::readCase(JsonReader &r, const QJsonObject &o)
{
    return readRecord<CourtCase>(r, o);
}

MatrixTask RecordCoder::readTask(JsonReader &r, const QJsonObject &o)
{
    MatrixTask t;
    // Unlike a case, which does not read without its id, a task without one gets a new id.
    if (auto id = r.optionalUuid(o, "id"_L1))
        t.id = *id;
    else
        t.id = QUuid::createUuid();
    t.title = r.text(o, "title"_L1);
    const auto number = JsonReader::tryInteger(o, "quadrant"_L1);
    // An absent number counts as 0, which fromNumber() refuses as it does 5, so both end up as
    // doNow; 3 gives delegate.
    t.quadrant = Quadrants::fromNumber(number.value_or(0)).value_or(Quadrant::doNow);
    t.done = r.flag(o, "done"_L1, false);
    t.due = JsonReader::tryDate(o, "due"_L1);
    t.notes = r.text(o, "notes"_L1);
    t.created = JsonReader::tryDate(o, "created"_L1).value_or(stampNow());
    // Without a stamp the task starts at the epoch, as from MatrixTask::create(); a case would
    // take its `created` instead.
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
    // A QByteArray over borrowed bytes reports a capacity of 0, so the size is the least that is
    // passed on.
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
    // Borrows the bytes without a copy, so they have to stay put until parse() returns.
    const QJsonValue v = parse(r, QByteArray::fromRawData(bytes, qsizetype(size)));
    // After a syntax error the null value is not read, or readList() would also report that the
    // cases are not a list.
    QList<CourtCase> cases = r.failed() ? QList<CourtCase>() : readCases(r, v);
    return finish(r, std::move(cases), error);
}

std::optional<CourtCase> RecordCoder::decodeCase(const QByteArray &json, QString *error)
{
    JsonReader r;
    const QJsonValue v = parse(r, json);
    // The empty case only fills the place; finish() drops it because the reader has failed.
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
    // With `error` null the caller learns only that there is no task, not why.
    return finish(r, std::move(t), error);
}
