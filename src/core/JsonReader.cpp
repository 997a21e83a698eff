/*
 * Looks members up by key and checks their kind before converting them, with dates and UUIDs
 * handed on to IsoDate and UuidText. The instance readers report a mismatch through fail and still
 * return a usable fallback, so a caller can read a whole document and must test failed() before it
 * trusts the result. The static try readers touch no state and cannot fail the document.
 */
#include "JsonReader.h"

#include "IsoDate.h"
#include "UuidText.h"

#include <QJsonArray>
#include <cmath>

void JsonReader::fail(const QString &message)
{
    // Later messages are dropped, so the text names the first problem met. An empty message would
    // leave failed() false, since the text itself is the flag.
    if (m_error.isEmpty())
        m_error = message;
}

bool JsonReader::has(const QJsonObject &o, QLatin1StringView key)
{
    const QJsonValue v = o.value(key);
    return !v.isUndefined() && !v.isNull();
}

QString JsonReader::text(const QJsonObject &o, QLatin1StringView key, const QString &fallback)
{
    const QJsonValue v = o.value(key);
    if (v.isString())
        return v.toString();
    if (!v.isUndefined() && !v.isNull())
        fail(QStringLiteral("\"%1\" is not a text").arg(key));
    return fallback;
}

bool JsonReader::flag(const QJsonObject &o, QLatin1StringView key, bool fallback)
{
    const QJsonValue v = o.value(key);
    if (v.isBool())
        return v.toBool();
    if (!v.isUndefined() && !v.isNull())
        fail(QStringLiteral("\"%1\" is not true or false").arg(key));
    return fallback;
}

std::optional<QString> JsonReader::optionalText(const QJsonObject &o, QLatin1StringView key)
{
    const QJsonValue v = o.value(key);
    if (v.isString())
        return v.toString();
    if (!v.isUndefined() && !v.isNull())
        fail(QStringLiteral("\"%1\" is not a text").arg(key));
    return std::nullopt;
}

std::optional<QDateTime> JsonReader::optionalDate(const QJsonObject &o, QLatin1StringView key)
{
    const QJsonValue v = o.value(key);
    if (v.isUndefined() || v.isNull())
        return std::nullopt;
    // A string that does not parse falls through to the same error as a value of another kind.
    if (v.isString()) {
        if (auto d = IsoDate::parse(v.toString()))
            return d;
    }
    fail(QStringLiteral("\"%1\" is not a date in the form 2025-01-31T09:30:00Z").arg(key));
    return std::nullopt;
}

std::optional<QUuid> JsonReader::optionalUuid(const QJsonObject &o, QLatin1StringView key)
{
    const QJsonValue v = o.value(key);
    if (v.isUndefined() || v.isNull())
        return std::nullopt;
    if (v.isString()) {
        if (auto id = UuidText::parse(v.toString()))
            return id;
    }
    fail(QStringLiteral("\"%1\" is not a UUID").arg(key));
    return std::nullopt;
}

QJsonArray JsonReader::optionalArray(const QJsonObject &o, QLatin1StringView key)
{
    const QJsonValue v = o.value(key);
    if (v.isArray())
        return v.toArray();
    if (!v.isUndefined() && !v.isNull())
        fail(QStringLiteral("\"%1\" is not a list").arg(key));
    return {};
}

QJsonObject JsonReader::object(const QJsonValue &v, QLatin1StringView what)
{
    if (v.isObject())
        return v.toObject();
    // Unlike the keyed readers, this one takes a missing or null value as an error: an undefined v
    // fails here too.
    fail(QStringLiteral("a %1 is not an object").arg(what));
    return {};
}

std::optional<QDateTime> JsonReader::tryDate(const QJsonObject &o, QLatin1StringView key)
{
    const QJsonValue v = o.value(key);
    // A missing member, a null and another kind all end here, unreported.
    if (!v.isString())
        return std::nullopt;
    return IsoDate::parse(v.toString());
}

std::optional<qint64> JsonReader::tryInteger(const QJsonObject &o, QLatin1StringView key)
{
    const QJsonValue v = o.value(key);
    if (!v.isDouble())
        return std::nullopt;
    const double d = v.toDouble();
    // Up to 9.0e15, just under 2^53, a double holds every whole number exactly, so the cast loses
    // nothing: 5.0 gives 5, while 5.5 and 1e16 give no value.
    if (!std::isfinite(d) || d != std::floor(d) || std::fabs(d) > 9.0e15)
        return std::nullopt;
    return static_cast<qint64>(d);
}
