#include "Hearing.h"

#include "TextEquality.h"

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
    using TextEquality::same;
    return a.id == b.id && a.date == b.date && a.hasTime == b.hasTime && same(a.room, b.room) &&
           same(a.kind, b.kind) && a.postponed == b.postponed && same(a.note, b.note);
}

size_t qHash(const Hearing &h, size_t seed)
{
    using TextEquality::hash;
    QtPrivate::QHashCombine combine;
    seed = combine(seed, h.id);
    seed = combine(seed, h.date.toMSecsSinceEpoch());
    seed = combine(seed, h.hasTime);
    seed = hash(h.room, seed);
    seed = hash(h.kind, seed);
    seed = combine(seed, h.postponed);
    return hash(h.note, seed);
}
