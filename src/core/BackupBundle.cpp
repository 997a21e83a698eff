/*
 * Writes and reads a backup as one JSON object through the record coder. Reading gives a whole
 * bundle or nothing: failures gather in the reader, and one check at the end decides.
 */
#include "BackupBundle.h"

#include "RecordCoder.h"

using namespace Qt::Literals::StringLiterals;

QByteArray BackupBundle::encode() const
{
    JsonWriter w(JsonWriter::Style::Pretty, cases.size() * 1600 + tasks.size() * 300 + 64);
    w.beginObject();
    w.key("version"_L1);
    w.integer(version);
    w.key("tasks"_L1);
    RecordCoder::writeTasks(w, tasks);
    w.key("cases"_L1);
    RecordCoder::writeCases(w, cases);
    w.endObject();
    return w.take();
}

std::optional<BackupBundle> BackupBundle::decode(const QByteArray &json, QString *error)
{
    JsonReader r;
    BackupBundle b;
    const QJsonValue root = RecordCoder::parse(r, json);
    if (!r.failed()) {
        // The steps from here run on after a failure; whatever they put into the bundle is dropped
        // below.
        const QJsonObject o = r.object(root, "backup"_L1);
        if (const auto version = JsonReader::tryInteger(o, "version"_L1))
            b.version = *version;
        else
            r.fail(u"the backup has no whole-number \"version\""_s);
        // A missing list is an error here (readTasks/readCases reject anything but an array).
        b.tasks = RecordCoder::readTasks(r, o.value("tasks"_L1));
        b.cases = RecordCoder::readCases(r, o.value("cases"_L1));
    }
    if (r.failed()) {
        if (error)
            *error = r.error();
        return std::nullopt;
    }
    // A caller that reuses its string must not find an earlier failure in it.
    if (error)
        error->clear();
    return b;
}
