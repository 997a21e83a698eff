#pragma once

#include "CourtCase.h"

#include <QByteArray>
#include <QHash>
#include <QIODevice>
#include <QList>
#include <QUuid>

// Builds the bytes of a case file (exactly what the record coder writes for the list), encoding again only
// the cases that changed since the last call. Every edit of a case list rewrites the whole file, and nearly
// all of it is the same as last time.
class CaseFileEncoder
{
public:
    // Writes the file's bytes to `out`; false when the device refused them.
    bool write(const QList<CourtCase> &cases, QIODevice &out);

private:
    struct Entry
    {
        CourtCase value;
        QByteArray bytes; // the case as an element of the file's array, without the separator
        quint64 pass = 0; // the last encode() that met this id
    };
    static QByteArray encodeElement(const CourtCase &c);
    static bool identical(const CourtCase &a, const CourtCase &b);

    QHash<QUuid, Entry> m_cache;
    quint64 m_pass = 0;
};
