// The operations of the server API, built on CloudClient::request.
#include "CloudClient.h"

#include "JsonReader.h"
#include "JsonWriter.h"
#include "L10n.h"
#include "Lang.h"
#include "PlainFileName.h"
#include "RecordCoder.h"
#include "UuidText.h"

#include <QDBusConnection>
#include <QDBusInterface>
#include <QJsonDocument>
#include <QSysInfo>
#include <QtConcurrent/QtConcurrentRun>
#include <qcoro/qcorofuture.h>

using namespace Qt::Literals::StringLiterals;

#ifndef PELLANOR_VERSION
// Fallback for a build that sets no version, so that feedbackBody() still compiles.
#define PELLANOR_VERSION ""
#endif

namespace {

// Bytes that are not JSON, or that hold an array at the top, come out as an empty object and not
// as an error. Callers then find their field missing: tokenOf() makes that an error, byEmailOf()
// reads it as false.
QJsonObject objectOf(const QByteArray &bytes)
{
    const QJsonDocument doc = QJsonDocument::fromJson(bytes);
    return doc.isObject() ? doc.object() : QJsonObject();
}

// A required list of records under `key` of the answer object; one bad record fails the whole answer.
template <typename Read> auto readList(const QByteArray &bytes, QLatin1StringView key, Read read)
{
    JsonReader reader;
    const QJsonValue top = RecordCoder::parse(reader, bytes);
    decltype(read(reader, QJsonValue())) list;
    if (!reader.failed()) {
        const QJsonObject object = top.toObject();
        // A missing key is an error and not an empty list, so an answer such as {} is not taken
        // for an account without records.
        if (!top.isObject() || !object.contains(key))
            reader.fail(u"the answer has no \"%1\""_s.arg(key));
        else
            list = read(reader, object.value(key));
    }
    using Result = CloudResult<decltype(list)>;
    // Asked again because `read` reports a bad record through the reader; the list it returned is
    // then dropped.
    return reader.failed() ? Result(CloudError::decoding(reader.error())) : Result(std::move(list));
}

CloudResult<QList<CourtCase>> readCases(const QByteArray &bytes)
{
    return readList(bytes, "cases"_L1, [](JsonReader &reader, const QJsonValue &v) {
        return RecordCoder::readCases(reader, v);
    });
}

CloudResult<QList<MatrixTask>> readTasks(const QByteArray &bytes)
{
    return readList(bytes, "tasks"_L1, [](JsonReader &reader, const QJsonValue &v) {
        return RecordCoder::readTasks(reader, v);
    });
}

// Request bodies are built outside the coroutines: GCC 12 cannot keep brace-initialised lists in a
// coroutine frame.
QJsonObject fields(std::initializer_list<std::pair<QLatin1StringView, QString>> pairs)
{
    QJsonObject o;
    for (const auto &[key, value] : pairs)
        o.insert(key, value);
    return o;
}

// A change counts as stored only on the server's own answer, {"ok": true}: a proxy's page answered with 200
// stored nothing, and the change must stay queued.
CloudResult<void> storedHere(const CloudResult<QByteArray> &r)
{
    if (!r)
        return r.error();
    const QJsonDocument doc = QJsonDocument::fromJson(r.value());
    // Type and value must both match: {"ok": 1}, {"ok": "true"} and an object without "ok" are all
    // refused.
    if (!doc.isObject() || doc.object().value("ok"_L1) != QJsonValue(true))
        return CloudError::unexpectedAnswer();
    return CloudResult<void>::done();
}

// Every answer is read off the main thread: whatever its size, the window goes on answering. The futures are
// made beforehand: GCC 12 destroys temporaries of a co_await expression twice.
QCoro::Task<CloudResult<void>> stored(CloudResult<QByteArray> r)
{
    if (!r)
        co_return r.error();
    QFuture<CloudResult<void>> reading = QtConcurrent::run(storedHere, r);
    co_return co_await reading;
}

// The computer's name as set for people to read, else its host name.
QString computerName()
{
    QDBusInterface hostname(u"org.freedesktop.hostname1"_s, u"/org/freedesktop/hostname1"_s,
                            u"org.freedesktop.hostname1"_s, QDBusConnection::systemBus());
    // Reading the property is a blocking call. This limits the wait to a second; on a failure the
    // name comes back empty and the host name is used.
    hostname.setTimeout(1000);
    if (hostname.isValid()) {
        const QString pretty = hostname.property("PrettyHostname").toString().trimmed();
        if (!pretty.isEmpty())
            return pretty;
    }
    return QSysInfo::machineHostName();
}

} // namespace

QString CloudClient::platform()
{
    return u"linux"_s;
}

QString CloudClient::deviceName()
{
    QString name = computerName();
    if (name.isEmpty())
        name = u"Linux"_s;
    return name + u" · "_s + L(u"app"_s);
}

QCoro::Task<CloudResult<QJsonObject>> CloudClient::post(QString path, QJsonObject body, bool auth)
{
    const auto r =
        co_await request(u"POST"_s, path, QJsonDocument(body).toJson(QJsonDocument::Compact), true, auth);
    if (!r)
        co_return r.error();
    QFuture<QJsonObject> reading = QtConcurrent::run(objectOf, r.value());
    co_return co_await reading;
}

namespace {

// The session token of a register or login answer. A missing or empty token is no sign-in.
CloudResult<QString> tokenOf(const CloudResult<QJsonObject> &r)
{
    if (!r)
        return r.error();
    const QJsonValue token = r->value("token"_L1);
    // Status 0 marks an answer without its required field: CloudError::message() shows it as
    // unreadable and names no status.
    if (!token.isString() || token.toString().isEmpty())
        return CloudError::http(0);
    return token.toString();
}

QJsonObject emailBody(const QString &email)
{
    return fields({{"email"_L1, email}});
}

QJsonObject resetBody(const QString &email, const QString &code, const QString &newPassword)
{
    return fields({{"email"_L1, email}, {"code"_L1, code}, {"new"_L1, newPassword}});
}

CloudResult<bool> byEmailOf(const CloudResult<QJsonObject> &r)
{
    if (!r)
        return r.error();
    // Without a boolean "byEmail" the answer is false, so no mail is promised that the server did
    // not announce.
    return r->value("byEmail"_L1).toBool(false);
}

QJsonObject credentials(const QString &email, const QString &password)
{
    return fields({{"email"_L1, email}, {"password"_L1, password}, {"device"_L1, CloudClient::deviceName()}});
}

} // namespace

// Parameters of these coroutines are taken by value: the frame keeps them while it is suspended,
// when a reference to the caller's object could already dangle. The token is only handed back and
// not put into m_cfg, so this client goes on with the configuration it had.
QCoro::Task<CloudResult<QString>> CloudClient::registerAccount(QString email, QString password)
{
    co_return tokenOf(co_await post(u"api/register"_s, credentials(email, password), false));
}

QCoro::Task<CloudResult<QString>> CloudClient::login(QString email, QString password)
{
    co_return tokenOf(co_await post(u"api/login"_s, credentials(email, password), false));
}

QCoro::Task<CloudResult<bool>> CloudClient::forgot(QString email)
{
    co_return byEmailOf(co_await post(u"api/forgot"_s, emailBody(email), false));
}

QCoro::Task<CloudResult<void>> CloudClient::reset(QString email, QString code, QString newPassword)
{
    const auto r = co_await post(u"api/reset"_s, resetBody(email, code, newPassword), false);
    co_return r ? CloudResult<void>::done() : CloudResult<void>(r.error());
}

QCoro::Task<CloudResult<QList<CourtCase>>> CloudClient::fetchCases()
{
    const auto r = co_await request(u"GET"_s, u"api/cases"_s, std::nullopt, true, true);
    if (!r)
        co_return r.error();
    // Through a holder of our own: the future's results would be freed on the main thread.
    const auto holder = std::make_shared<CloudResult<QList<CourtCase>>>();
    // The lambda owns the bytes and a share of the holder, so both outlast this coroutine should
    // its frame go away while the worker runs. The holder is read only after the await, when the
    // worker has finished writing it.
    QFuture<void> reading = QtConcurrent::run([holder, bytes = r.value()] { *holder = readCases(bytes); });
    co_await reading;
    co_return std::move(*holder);
}

QCoro::Task<CloudResult<void>> CloudClient::putCase(CourtCase record)
{
    const QString path = u"api/cases/"_s + UuidText::toString(record.id);
    CloudResult<QByteArray> r = co_await request(
        u"PUT"_s, path, RecordCoder::encodeCase(record, JsonWriter::Style::Pretty), true, true);
    co_return co_await stored(std::move(r));
}

QCoro::Task<CloudResult<void>> CloudClient::deleteCase(QUuid id)
{
    CloudResult<QByteArray> r =
        co_await request(u"DELETE"_s, u"api/cases/"_s + UuidText::toString(id), std::nullopt, true, true);
    // A deletion needs the same {"ok": true} as a write, so an empty answer to DELETE is reported
    // as an error.
    co_return co_await stored(std::move(r));
}

QCoro::Task<CloudResult<void>> CloudClient::putFile(QString name, QByteArray bytes)
{
    // A name that is not plain is refused before anything is sent: request() splits the path at
    // "/", and the name must stay a single segment.
    if (!PlainFileName::isPlain(name))
        co_return CloudError::badURL();
    CloudResult<QByteArray> r = co_await request(u"PUT"_s, u"api/files/"_s + name, bytes, false, true);
    co_return co_await stored(std::move(r));
}

QCoro::Task<CloudResult<QByteArray>> CloudClient::getFile(QString name)
{
    if (!PlainFileName::isPlain(name))
        co_return CloudError::badURL();
    // The body is the file itself, so it is handed on unread and does not pass through stored().
    co_return co_await request(u"GET"_s, u"api/files/"_s + name, std::nullopt, true, true);
}

QCoro::Task<CloudResult<QList<MatrixTask>>> CloudClient::syncTasks(QList<MatrixTask> tasks,
                                                                   QHash<QUuid, QDateTime> deleted)
{
    // The task objects go exactly as the task file holds them.
    JsonWriter w(JsonWriter::Style::Compact);
    // Builds {"tasks": [...], "deleted": [{"id": ..., "at": ...}]}. Each key is followed by one
    // value, and each object or array is closed before take() hands over the text.
    w.beginObject();
    w.key("tasks"_L1);
    RecordCoder::writeTasks(w, tasks);
    w.key("deleted"_L1);
    // Written also when nothing was deleted, as an empty array. The entries come in the hash's
    // order, which is unspecified, so their order carries no meaning.
    w.beginArray();
    for (auto it = deleted.cbegin(); it != deleted.cend(); ++it) {
        w.beginObject();
        w.key("id"_L1);
        w.uuid(it.key());
        w.key("at"_L1);
        w.date(it.value());
        w.endObject();
    }
    w.endArray();
    w.endObject();
    const auto r = co_await request(u"POST"_s, u"api/tasks/sync"_s, w.take(), true, true);
    if (!r)
        co_return r.error();
    const auto holder = std::make_shared<CloudResult<QList<MatrixTask>>>();
    // One bad task fails the whole answer in readTasks(); a shortened list could pass for tasks
    // deleted elsewhere.
    QFuture<void> reading = QtConcurrent::run([holder, bytes = r.value()] { *holder = readTasks(bytes); });
    co_await reading;
    co_return std::move(*holder);
}

QCoro::Task<CloudResult<QString>> CloudClient::calendarPath()
{
    const auto r = co_await post(u"api/calendar"_s, QJsonObject(), true);
    if (!r)
        co_return r.error();
    const QJsonValue path = r->value("path"_L1);
    if (!path.isString())
        co_return CloudError::http(0);
    co_return path.toString();
}

namespace {

QJsonObject feedbackBody(const QString &text, const QString &email)
{
    // Platform and version go as one string: a build of version 2.3 sends "linux 2.3".
    return fields({{"text"_L1, text},
                   {"email"_L1, email},
                   {"app"_L1, CloudClient::platform() + u' ' + QStringLiteral(PELLANOR_VERSION)},
                   {"lang"_L1, Langs::code(Langs::current())}});
}

} // namespace

QCoro::Task<CloudResult<void>> CloudClient::feedback(QString text, QString email)
{
    // No token is sent, so feedback does not depend on being signed in.
    const auto r = co_await post(u"api/feedback"_s, feedbackBody(text, email), false);
    co_return r ? CloudResult<void>::done() : CloudResult<void>(r.error());
}

// A failed request is an error; an answer without a usable entry is a success holding nothing, so
// callers must check both levels. For the platform "linux", {"linux": {"build": 412, "version":
// "2.3"}} gives build 412 and version "2.3".
QCoro::Task<CloudResult<std::optional<CloudClient::LatestBuild>>> CloudClient::latestBuild(QString platform)
{
    using Answer = std::optional<LatestBuild>;
    const auto r = co_await request(u"GET"_s, u"api/downloads"_s, std::nullopt, true, false);
    if (!r)
        co_return r.error();
    const QJsonDocument doc = QJsonDocument::fromJson(r.value());
    if (!doc.isObject())
        co_return Answer();
    const QJsonValue entry = doc.object().value(platform);
    if (!entry.isObject())
        co_return Answer();
    const QJsonValue build = entry.toObject().value("build"_L1);
    // Only a whole number is a build number.
    constexpr qint64 notWhole = std::numeric_limits<qint64>::min();
    // toInteger() returns its argument for a number with a fraction: 412.5 gives notWhole and so
    // no build, while 412.0 gives 412. The text "412" already fails isDouble().
    const qint64 number = build.isDouble() ? build.toInteger(notWhole) : notWhole;
    if (number == notWhole)
        co_return Answer();
    const QJsonValue version = entry.toObject().value("version"_L1);
    // A missing version leaves the text empty; the build number alone makes the entry usable.
    co_return Answer(LatestBuild{number, version.isString() ? version.toString() : QString()});
}
