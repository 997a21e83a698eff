#include "Hearing.h"

#include "RecordFields.h"

#include <QHash>

Hearing Hearing::create(const QDateTime &date, bool hasTime)
{
    Hearing h;
    h.id = QUuid::createUuid();
    h.date = date;
    h.hasTime = hasTime;
    return h;
}

QString Hearing::roomLine(const QString &room, const QString &word)
{
    if (room.isEmpty())
        return {};
    // A run of two letters is a word ("зал", "каб"); a letter after the digits ("412а") is part of the
    // number.
    int run = 0;
    for (const QChar ch : room) {
        run = ch.isLetter() ? run + 1 : 0;
        if (run >= 2)
            return room;
    }
    return word + u' ' + room;
}

QDate Hearing::day(const QTimeZone &zone) const
{
    const QDateTime local = date.toTimeZone(zone);
    if (hasTime)
        return local.date();
    // Read as a wall-clock time, so that a clock change on the way does not move it.
    return QDateTime(local.date(), local.time(), Qt::UTC).addSecs(12 * 3600).date();
}

bool operator==(const Hearing &a, const Hearing &b)
{
    return RecordFields::same(a, b);
}

size_t qHash(const Hearing &h, size_t seed)
{
    return RecordFields::hash(h, seed);
}
