#pragma once

#include "CourtCase.h"

#include <QByteArray>
#include <QFile>
#include <QIODevice>
#include <QList>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

// Builds the bytes of a case file (exactly what the record coder writes for the list), encoding only the
// cases that changed since the file written last. Every edit of a case list rewrites the whole file, and
// nearly all of it is the same as last time: the unchanged cases are copied from that file, which stays open
// for it, so their bytes are not kept in memory too, and checked against a hash of what was written there.
// The encoder knows where each case of the list stands in that file and which cases changed since; a write
// takes a Job, which holds no copy of the list unless every case has to be encoded (nothing written yet, or
// the last file changed meanwhile), so an edit during a write does not copy the list.
//
// A case edited in place while a write is still writing its content joins that write: on a long list an edit
// then waits for one write, not for the one under way and the next. Where the write has passed the case
// already, it goes back in its file to that case and writes on from there, as long as what it writes again
// stays within half the list over the whole write (so the edits it holds are not put off for long).
//
// The owner's side (everything but write and landed) lives on one thread; a Job is written on any thread,
// one at a time, and handed back to finished() on the owner's. A background write hands it back as soon as
// its content is complete: the next job copies from that file while it is still being made durable.
class CaseFileEncoder
{
public:
    // Where one case's bytes stand in the file written last.
    struct Slot
    {
        qint64 offset = -1; // -1 while not known
        qint64 size = 0;
        size_t check = 0; // a hash of the bytes: a file changed in place within the clock's tick shows too
    };
    struct LastFile;
    // Newer versions of cases handed to a write under way, shared by the owner and the writing thread.
    struct Joined
    {
        std::mutex lock;
        qsizetype head = 0;      // the write has taken every position below this
        bool closed = false;     // the content is written: nothing joins any more
        bool rewindable = false; // the write may go back in its file
        qsizetype redoLeft = 0;  // how many positions the write may still take again
        bool handed = false;     // an edit was handed over
        // Handed over and not yet taken, by position: the case and the generation it changed at.
        std::map<qsizetype, std::pair<CourtCase, quint64>> waiting;
        // Taken by the write: position and generation.
        std::vector<std::pair<qsizetype, quint64>> taken;
    };
    struct Job
    {
        qsizetype count = 0;
        // Every case encoded: the whole list (only when nothing is known of the last file).
        QList<CourtCase> cases;
        bool whole = false;
        // Otherwise the last file, where its cases stand in it, and the cases changed since, by position.
        std::shared_ptr<const LastFile> last;
        QList<Slot> slots;
        std::vector<std::pair<qsizetype, CourtCase>> fresh;
        std::shared_ptr<Joined> joined; // with `last` only
        // The encoder's state the job was taken at.
        quint64 generation = 0;
        quint64 epoch = 0;
        // Filled by write() and landed().
        QList<Slot> written;
        qint64 bytes = 0;
        bool stale = false; // the last file is not what was written there: nothing was written
        std::shared_ptr<const LastFile> landedFile;
        int rewinds = 0;       // how often the write went back for a case handed over behind it
        bool finished = false; // handed to finished()
    };

    CaseFileEncoder();
    ~CaseFileEncoder();

    // Nothing is known of the file any more: the next write encodes every case.
    void forget();
    // The case at `position` was replaced in place.
    void changedAt(qsizetype position);
    // The whole list was replaced by another (an append, a removal, a list from elsewhere): unchanged cases
    // keep their bytes wherever they went.
    void replaced(const QList<CourtCase> &before, const QList<CourtCase> &after);
    // What the next write of `cases` (the list now) needs; the list is copied only for a write of every case.
    // Every job taken is handed to finished() before the next is taken.
    std::shared_ptr<Job> job(const QList<CourtCase> &cases);
    // The case at `position` (the list's now, after changedAt) joins the write under way if that write has
    // not reached it, or has and may go back to it; false when it must wait for the next write.
    bool joinRunning(qsizetype position, const CourtCase &c);
    // The job's write is over (`ok`: its content is complete and was read back by landed()). True when it
    // found the last file changed and wrote nothing: write again, with every case. Only the first call for a
    // job counts: a write whose content was taken as the last file before it was in place stays that.
    bool finished(Job &job, bool ok);
    // Whether an edit was handed over to the job's write.
    static bool tookEdits(const Job &job);

    // Writes the job's file to `out`; false when the device refused it or the last file was not what was
    // written there (then `stale`). On a device that seeks, the write may go back over what it wrote: the
    // file ends where the device stands at the end, and whoever hands it over cuts it there (as
    // FileStore::writeAtomically does).
    static bool write(Job &job, QIODevice &out);
    // The job's file is in place at `path` (called while no one else may write it): later writes copy from
    // it.
    static void landed(Job &job, const QString &path);
    // The same, for the job's new file before it is put in place: later writes copy from it, which is the
    // same file once it is in place.
    static void landed(Job &job, const QFileDevice &file);

    // A case's bytes as they stand in the file.
    static QByteArray encodeElement(const CourtCase &c);

private:
    static bool identical(const CourtCase &a, const CourtCase &b);
    static bool writeWhole(Job &job, QIODevice &out);
    static bool writeChanged(Job &job, QIODevice &out);
    // What the writing thread is to write at `from`.
    struct Claim
    {
        std::optional<CourtCase> newer; // a case handed over for `from` itself (taken)
        qsizetype back = -1;            // or the first position behind `from` a case was handed over for
    };
    // Claims the positions from `from` for the writing thread: a case handed over behind it or for `from`
    // itself, or else how far from `from` (up to `end`) the job's own bytes may be written before a
    // handed-over case. At the end of the list, with nothing handed over behind it, closes the hand-over.
    static Claim claim(Job &job, qsizetype from, qsizetype &end);

    std::shared_ptr<const LastFile> m_last;
    QList<Slot> m_slots; // parallel to the list, while m_last is known
    // Positions changed since the last file, with the generation they changed at.
    std::map<qsizetype, quint64> m_dirty;
    quint64 m_generation = 0;
    // Counts replacements of the whole list: a job's slots of an older list fit only through m_moves.
    quint64 m_epoch = 0;
    // A job was taken and has not finished.
    bool m_jobUnderWay = false;
    // That job's hand-over, while it takes cases and the list's positions are those it was taken for.
    std::shared_ptr<Joined> m_joined;
    // For each replacement of the list since that job was taken: the epoch it began and where each case of
    // the new list stood in the list before (-1 for a new one).
    std::vector<std::pair<quint64, QList<qsizetype>>> m_moves;
    static constexpr size_t maxMoves = 16;
};
