#pragma once

#include "CaseFileEncoder.h"
#include "CaseFileRead.h"
#include "CourtCase.h"
#include "FileLock.h"
#include "FileStore.h"
#include "FileWriter.h"
#include "UpcomingHearing.h"

#include <QList>
#include <QObject>
#include <QString>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <optional>

class BusyRetry;

// The case list of one workspace (the local database or one online profile), kept in its file in the storage
// root. Every change of the list is written, asks the widgets to reload and is reported through the change
// callback (the sync engine's), except while the store loads or replaces its list quietly. A long list is
// encoded and written on a worker (FileWriter), so an edit does not wait for the disk; a short one at once,
// unless another process holds the file: the worker waits for it then. A save refused as busy is tried again
// soon, until it lands.
//
// A store opened in the background decodes a big file on a worker: until then it is not ready, and cases()
// waits for the decode, so whatever needs the list gets all of it; views ask isReady() and follow
// casesChanged, which comes once the list is in place.
//
// Main thread only. The statics write, loadFile and upcomingOf touch only files and may run on any thread.
class CaseStore : public QObject
{
    Q_OBJECT
public:
    // The cases before and after a change: the whole lists, or the one case an edit replaced in place.
    using ChangeCallback = std::function<void(const QList<CourtCase> &before, const QList<CourtCase> &after)>;

    enum class Opening
    {
        now,
        inBackground
    };
    // Files this big or bigger are decoded on a worker when the store opens in the background.
    static constexpr qint64 backgroundLoadBytes = 256 * 1024;
    // Lists this long or longer are encoded and written on a worker; shorter ones take less than the
    // hand-over.
    static constexpr qsizetype backgroundSaveCases = 200;

    // Loads `file` from the storage root; saves nothing.
    explicit CaseStore(const QString &file, QObject *parent = nullptr);
    CaseStore(const QString &file, Opening opening, QObject *parent = nullptr);
    // Waits for the decode and the writes still under way.
    ~CaseStore() override;

    // Waits for the decode when it still runs.
    const QList<CourtCase> &cases() const;
    // Whether the list is in place (always, unless a background decode still runs).
    bool isReady() const { return m_ready; }
    // Saves and reports the change unless the store is loading.
    void setCases(QList<CourtCase> cases);
    bool isLoading() const { return m_loading; }
    QString file() const { return m_file; }
    QString filePath() const;

    void setOnChange(ChangeCallback callback) { m_onChange = std::move(callback); }
    bool hasOnChange() const { return bool(m_onChange); }

    // Writes the list now, after any write under way (atomically; a failure keeps the old file and is
    // reported to UnsavedChanges, so the next change or the quit tries again) and asks the widgets to reload,
    // always. False when it could not write.
    bool save();
    // Waits for the writes under way and reports them.
    void flush() { m_writer.flush(); }
    // The reason of the last failed save, or empty when the last save worked.
    QString saveError() const { return m_saveError; }
    // Puts a list from the server in place: written once, not reported to the change callback.
    void replaceQuietly(QList<CourtCase> cases);

    // Stamps the case and replaces the first case with its id in place, or appends it.
    void upsert(CourtCase c);
    // Removes every case with this id, then moves the stored act files of the first one to the trash unless
    // another case names them.
    void remove(const QUuid &id);
    void toggleArchive(const QUuid &id);

    // What the change that casesChanged reports did, while the signal goes out, so a follower keeps what it
    // derives from the list in step without a copy of the list of its own. Outside the signal (and for a
    // decode that landed) it describes nothing.
    struct Change
    {
        enum class Kind
        {
            none,     // nothing described: whoever does not follow revision() takes cases() afresh
            edited,   // the case `id` at `position` replaced in place, `before` what it was
            added,    // the case `id` appended at `position`
            removed,  // every case `id`, the first at `position` of `previous` (-1 when there was none)
            replaced, // the whole list
        };
        Kind kind = Kind::none;
        // The revision of the list the change starts from: only a follower that followed that revision can
        // apply the change; any other takes cases() afresh. The list is at revision() after it.
        quint64 from = 0;
        QUuid id;
        qsizetype position = -1;
        // The data a follower compares against, valid while the signal goes out: the case as it was (edited)
        // or the whole list before (added, removed, replaced).
        const CourtCase *before = nullptr;
        const QList<CourtCase> *previous = nullptr;
    };
    const Change &change() const { return m_change; }
    // One more with every change of the list, a decode that landed included.
    quint64 revision() const { return m_revision; }

    QList<UpcomingHearing> upcoming(qsizetype limit) const;

    // Writes a case list to a file of the storage root without any store (restore without a local store).
    // False with the system's reason in `error` when it could not.
    static bool write(const QList<CourtCase> &cases, const QString &file, QString *error = nullptr);
    // The cases of a file of the storage root; missing or undecodable gives none.
    static QList<CourtCase> loadFile(const QString &file);
    static QList<UpcomingHearing> upcomingOf(const QList<CourtCase> &cases, qsizetype limit);

    // What the first reader of a list decoding in the background would otherwise work out on the main
    // thread when it lands: run on the decoding thread right after the decode, when set before it ends (or
    // given to CaseReadAhead::start), and kept for takePrepared().
    using Preparer = std::function<std::shared_ptr<const PreparedCases>(const QList<CourtCase> &)>;
    void setPreparer(Preparer preparer);
    // The preparer's result for the list that landed, once, while that list is still in place; null when
    // there was none or the list changed since.
    std::shared_ptr<const PreparedCases> takePrepared();

Q_SIGNALS:
    void casesChanged();

private:
    void take(CaseFileRead loaded);
    // Puts the decoded list in place; `announce` says whether casesChanged goes out now or from the event
    // loop.
    void land(bool announce);
    void ensureReady() const;
    // Puts `cases` in place as `change` describes it (its `from` and `previous` filled in here) and tells the
    // followers; returns the list before.
    QList<CourtCase> putInPlace(QList<CourtCase> cases, Change change);
    // Puts `cases` in place, then saves and reports the change unless the store is loading.
    void changeList(QList<CourtCase> cases, const Change &change);
    // Writes after a change: in the background for a long list or while a write is under way.
    void saveChange();
    // The content of the job's background write is complete: the next write may begin.
    void contentReady(CaseFileEncoder::Job &job);
    // A background write is over.
    void written(CaseFileEncoder::Job &job, bool ok, const QString &reason);
    void report(bool ok, const QString &reason);
    // Writes now, waiting for another holder of the file as `wait` says; with `busy`, a file held elsewhere
    // is not reported but said there.
    bool saveHere(FileLock::Wait wait, bool *busy = nullptr);
    // Saves again soon after a save found the file held by another process.
    void retryWhenFree();
    // Replaces the case at `position` of the list, as setCases does with the whole list.
    void setCaseAt(qsizetype position, CourtCase c);
    // Tells the followers of `change`, just made: the description stands while the signal goes out.
    void announce(const Change &change);

    QList<CourtCase> m_cases;
    quint64 m_revision = 0;
    bool m_ready = true;
    std::mutex m_preparerLock;
    Preparer m_preparer;
    std::shared_ptr<const PreparedCases> m_prepared;
    quint64 m_preparedRevision = 0;
    std::future<CaseFileRead> m_decoding;
    bool m_loading = false;
    ChangeCallback m_onChange;
    QString m_file;
    // Knows which cases changed since the last file; its jobs are written by one writer at a time.
    CaseFileEncoder m_encoder;
    FileWriter m_writer;
    // A change came while no write could begin: written once the running write's content is complete.
    bool m_saveWanted = false;
    // The file was there but could not be read or decoded: keep it aside before the first save.
    bool m_keepAside = false;
    QString m_saveError;
    Change m_change;
    BusyRetry *m_busyRetry = nullptr;
};
