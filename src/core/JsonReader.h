#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QUuid>
#include <optional>

// Reads members of decoded JSON with the lenient-default, strict-kind rules of our files: a missing or null
// member takes the caller's default, a member of the wrong kind is an error. The first error is kept and
// fails the whole document; reading goes on quietly so callers need no early returns.
class JsonReader
{
public:
    bool failed() const { return !m_error.isEmpty(); }
    const QString &error() const { return m_error; }
    void fail(const QString &message);

    // Present and not null.
    static bool has(const QJsonObject &o, QLatin1StringView key);

    QString text(const QJsonObject &o, QLatin1StringView key, const QString &fallback = {});
    bool flag(const QJsonObject &o, QLatin1StringView key, bool fallback);
    std::optional<QString> optionalText(const QJsonObject &o, QLatin1StringView key);
    std::optional<QDateTime> optionalDate(const QJsonObject &o, QLatin1StringView key);
    std::optional<QUuid> optionalUuid(const QJsonObject &o, QLatin1StringView key);
    QJsonArray optionalArray(const QJsonObject &o, QLatin1StringView key);
    QJsonObject object(const QJsonValue &v, QLatin1StringView what);

    // Lenient reads: any failure gives no value and no error.
    static std::optional<QDateTime> tryDate(const QJsonObject &o, QLatin1StringView key);
    static std::optional<qint64> tryInteger(const QJsonObject &o, QLatin1StringView key);

private:
    QString m_error;
};
