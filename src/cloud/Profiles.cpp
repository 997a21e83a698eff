#include "Profiles.h"

#include "CloudConfig.h"
#include "JsonWriter.h"
#include "Keychain.h"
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
        w.key(QLatin1StringView("url"));
        w.string(p.url);
        w.key(QLatin1StringView("email"));
        w.string(p.email);
        w.endObject();
    }
    w.endArray();
    return Settings::app().setValue(key(), QString::fromUtf8(w.take()));
}

bool Profiles::remember(const QString &url, const QString &email, const std::optional<QString> &password,
                        QString *error)
{
    const SavedProfile profile{url, email.toLower()};
    QList<SavedProfile> list = all();
    if (!list.contains(profile)) {
        list.append(profile);
        write(list);
    }
    if (password)
        return Keychain::set(passwordAccount(profile.id()), *password, error);
    if (error)
        error->clear();
    return true;
}

std::optional<QString> Profiles::password(const SavedProfile &profile)
{
    const auto stored = Keychain::get(passwordAccount(profile.id()));
    if (!stored || stored->isEmpty())
        return std::nullopt;
    return stored;
}

bool Profiles::forget(const SavedProfile &profile, QString *error)
{
    QList<SavedProfile> list = all();
    list.removeAll(profile);
    write(list);
    QString pwError;
    QString sessionError;
    const bool pwGone = Keychain::set(passwordAccount(profile.id()), QString(), &pwError);
    const bool sessionGone =
        Keychain::set(CloudConfig::sessionAccount(profile.id()), QString(), &sessionError);
    if (error)
        *error = pwGone ? sessionError : pwError;
    return pwGone && sessionGone;
}
