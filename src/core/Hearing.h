#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTimeZone>
#include <QUuid>

// One hearing of a case. A postponed hearing is never the next hearing.
struct Hearing
{
    QUuid id;
    QDateTime date;
    bool hasTime = true; // whether the time of day of `date` is known
    QString room;
    QString kind;
    bool postponed = false;
    QString note;

    static Hearing create(const QDateTime &date, bool hasTime = true);

    // The calendar day of the hearing read in `zone`. One without a time of day stands for a whole day and is
    // stored at the start of that day where it was entered; it keeps that day when read in another zone (one
    // up to 12 hours away): the day of the midnight nearest to its reading.
    QDate day(const QTimeZone &zone) const;

    // The room as a line of text: `word` (the language's "room") before a bare number ("room 412"), the text
    // alone when it already names the room itself ("зал № 791"); empty for no room.
    static QString roomLine(const QString &room, const QString &word);

    friend bool operator==(const Hearing &a, const Hearing &b);
    friend bool operator!=(const Hearing &a, const Hearing &b) { return !(a == b); }
};

size_t qHash(const Hearing &h, size_t seed = 0);
