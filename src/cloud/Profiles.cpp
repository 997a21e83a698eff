/*
 * Keeps the saved profiles as one JSON array inside a single settings value. Adding a profile
 * reads the whole list through all(), appends to it and rewrites the entire value through write().
 */
#include "Profiles.h"

#include "JsonWriter.h"
#include "Settings.h"

#include <QJsonArray>
#include <QJsonDocument>

QList<SavedProfile> Profiles::all()
{
    // The list is kept as the JSON text itself, so what was written is read back byte for byte.
    const QJsonValue stored = Settings::app().value(key());
    if (!stored.isString())
        return {};
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(stored.toString().toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !doc.isArray())
        return {};
    QList<SavedProfile> list;
    const QJsonArray array = doc.array();
    list.reserve(array.size());
    for (const QJsonValue &entry : array) {
        const auto profile = SavedProfile::fromJson(entry);
        // One unreadable entry discards the ones already parsed too: with three entries and a bad
        // second, the result is empty, not one profile.
        if (!profile)
            return {};
        list.append(*profile);
    }
    return list;
}

bool Profiles::write(const QList<SavedProfile> &list)
{
    JsonWriter w(JsonWriter::Style::Compact);
    w.beginArray();
    for (const SavedProfile &p : list) {
        w.beginObject();
        // These key names must stay those that SavedProfile::fromJson() looks for, or all() comes
        // back empty.
        w.key(QLatin1StringView("url"));
        w.string(p.url);
        w.key(QLatin1StringView("email"));
        w.string(p.email);
        w.endObject();
    }
    w.endArray();
    return Settings::app().setValue(key(), QString::fromUtf8(w.take()));
}

bool Profiles::remember(const QString &url, const QString &email)
{
    const SavedProfile profile{url, email.toLower()};
    QList<SavedProfile> list = all();
    if (list.contains(profile))
        return true;
    list.append(profile);
    return write(list);
}
