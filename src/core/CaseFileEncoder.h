#pragma once

#include "CourtCase.h"

#include <QByteArray>
#include <QFile>
#include <QHash>
#include <QIODevice>
#include <QList>
#include <QUuid>

// Builds the bytes of a case file (exactly what the record coder writes for the list), encoding again only
// the cases that changed since the last call. Every edit of a case list rewrites the whole file, and nearly
// all of it is the same as last time: the unchanged cases are copied from the file written last, which stays
// open for that, so their bytes are not kept in memory too. One write at a time, on any one thread.
class CaseFileEncoder
{
public:
    // Writes the file's bytes to `out`; false when the device refused them.
    bool write(const QList<CourtCase> &cases, QIODevice &out);
    // The file just written is in place at `path` (called while no one else may write it): later writes copy
    // from it. Without this call after a write, the next one encodes every case.
    void landed(const QString &path);

private:
    struct Entry
    {
        CourtCase value;
        qint64 offset = -1; // where the case's bytes start in the file written last, -1 when not known
        qint64 size = 0;
        size_t check = 0; // a hash of those bytes: a file changed in place within the clock's tick shows too
        quint64 pass = 0; // the last write() that met this id
    };
    static QByteArray encodeElement(const CourtCase &c);
    static bool identical(const CourtCase &a, const CourtCase &b);
    // Appends the case's bytes in the last file to `to`; false when they cannot be read or are not what was
    // written there.
    bool copyLast(const Entry &e, QByteArray &to);

    QHash<QUuid, Entry> m_cache;
    quint64 m_pass = 0;
    // The file the offsets point into, open for reading; closed while a written file has not landed.
    QFile m_last;
    qint64 m_lastSize = -1;
    qint64 m_lastModified = -1;
    qint64 m_written = 0; // bytes of the write that has not landed yet
    bool m_pendingLanding = false;
    // A window of the last file, read ahead in large pieces: cases are mostly copied in file order.
    QByteArray m_window;
    qint64 m_windowAt = 0;
};
