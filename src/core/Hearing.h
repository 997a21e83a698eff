#pragma once

#include <QDateTime>
#include <QString>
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

    friend bool operator==(const Hearing &a, const Hearing &b);
    friend bool operator!=(const Hearing &a, const Hearing &b) { return !(a == b); }
};

size_t qHash(const Hearing &h, size_t seed = 0);
