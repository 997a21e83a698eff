#pragma once

// Small case lists written as letters for the sync tables: "A B* C@9 D+" is case A, case B in its other
// version (other notes), case C created at second 9, case D with a later `updated`. A letter always gives the
// same id, so lists written on both sides of a table row compare as records.

#include "CourtCase.h"
#include "UuidText.h"

#include <QSet>
#include <QStringList>
#include <QTimeZone>

namespace SyncCases {

using namespace Qt::Literals::StringLiterals;

inline QUuid idOf(QChar letter)
{
    const QString text =
        u"00000000-0000-4000-8000-0000000000"_s + QString::number(letter.unicode(), 16).toUpper();
    return *UuidText::parse(text);
}

inline CourtCase make(const QString &token)
{
    const QChar letter = token.at(0);
    CourtCase c;
    c.id = idOf(letter);
    c.number = QString(letter);
    // Created times follow the letters unless a token says otherwise.
    qint64 created = letter.unicode();
    const qsizetype atPos = token.indexOf(u'@');
    if (atPos > 0)
        created = token.mid(atPos + 1).toLongLong();
    c.created = QDateTime::fromSecsSinceEpoch(1'700'000'000 + created, QTimeZone::utc());
    c.updated = c.created;
    if (token.contains(u'*'))
        c.notes = u"other version"_s;
    if (token.contains(u'+'))
        c.updated = c.updated.addSecs(60);
    return c;
}

inline QList<CourtCase> list(const QString &tokens)
{
    QList<CourtCase> out;
    for (const QString &t : tokens.split(u' ', Qt::SkipEmptyParts))
        out.append(make(t));
    return out;
}

inline QSet<QUuid> ids(const QString &letters)
{
    QSet<QUuid> out;
    for (const QString &t : letters.split(u' ', Qt::SkipEmptyParts))
        out.insert(idOf(t.at(0)));
    return out;
}

// The list written back as tokens (letter and "*" for the other version), for readable failures.
inline QString tokens(const QList<CourtCase> &cases)
{
    QStringList out;
    for (const CourtCase &c : cases)
        out.append(c.number + (c.notes.isEmpty() ? QString() : u"*"_s) +
                   (c.updated != c.created ? u"+"_s : QString()));
    return out.join(u' ');
}

inline QString letters(const QSet<QUuid> &set)
{
    QStringList out;
    for (const QUuid &id : set)
        out.append(QString(QChar(UuidText::toString(id).right(2).toUShort(nullptr, 16))));
    out.sort();
    return out.join(u' ');
}

} // namespace SyncCases
