#include "CaseStore.h"

#include "ActFiles.h"
#include "AppPaths.h"
#include "BusyRetry.h"
#include "CaseReadAhead.h"
#include "Clock.h"
#include "FileLock.h"
#include "FileStore.h"
#include "IsoDate.h"
#include "KeptFiles.h"
#include "PlainFileName.h"
#include "RecordCoder.h"
#include "Toasts.h"
#include "UnsavedChanges.h"
#include "WidgetReload.h"

#include <QFile>
#include <QFileInfo>
#include <QThreadPool>
#include <algorithm>
#include <malloc.h>
#include <mutex>

using namespace Qt::Literals::StringLiterals;

namespace {
// Freeing a long list that nothing else holds touches every case: a worker does it, not the interface.
void releaseInBackground(QList<CourtCase> &&list)
{
    if (list.size() < CaseStore::backgroundSaveCases || !list.isDetached())
        return; // shared or short: freeing it here is cheap
    QThreadPool::globalInstance()->start([old = std::move(list)]() mutable { old = {}; });
}

// The toast lives on the main thread; messages from workers are not shown.
void tell(const QString &message)
{
    if (FileStore::onMainThread())
        Toasts::shared().show(message);
}
} // namespace

CaseStore::CaseStore(const QString &file, QObject *parent) : CaseStore(file, Opening::now, parent) {}

CaseStore::CaseStore(const QString &file, Opening opening, QObject *parent)
    : QObject(parent), m_file(file), m_writer(FileStore::pathInRoot(file))
{
    // The case list is written from memory and the store's own last file, never merged with what is on
    // disk: its content needs no lock.
    m_writer.setOverlapping(true);
    const QString path = filePath();
    std::optional<CaseReadAhead> ahead = CaseReadAhead::take(path);
    if (opening == Opening::now || (!ahead && QFileInfo(path).size() < backgroundLoadBytes)) {
        take(ahead ? ahead->get() : CaseFileRead::of(path));
        return;
    }
    m_ready = false;
    // The store outlives the thread: its destructor waits for the decode.
    m_decoding = std::async(std::launch::async, [this, path, ahead = std::move(ahead)]() mutable {
        CaseFileRead::yieldToInterface();
        CaseFileRead loaded = ahead ? ahead->get() : CaseFileRead::of(path);
        // Prepared already when read ahead (a decode that ends before the window sets its preparer).
        if (loaded.cases && !loaded.prepared) {
            Preparer prepare;
            {
                const std::lock_guard lock(m_preparerLock);
                prepare = m_preparer;
            }
            if (prepare)
                loaded.prepared = prepare(*loaded.cases);
        }
        // What the decode used and freed goes back to the system rather than staying in this thread's pool.
        malloc_trim(0);
        QMetaObject::invokeMethod(
            this, [this] { land(true); }, Qt::QueuedConnection);
        return loaded;
    });
}

CaseStore::~CaseStore()
{
    if (m_decoding.valid())
        m_decoding.wait();
    m_writer.flush();
}

void CaseStore::setPreparer(Preparer preparer)
{
    const std::lock_guard lock(m_preparerLock);
    m_preparer = std::move(preparer);
}

std::shared_ptr<const PreparedCases> CaseStore::takePrepared()
{
    std::shared_ptr<const PreparedCases> prepared = std::exchange(m_prepared, nullptr);
    // Worked out for the list that landed: of no use for a list changed since.
    return m_preparedRevision == m_revision ? prepared : nullptr;
}

void CaseStore::take(CaseFileRead loaded)
{
    m_encoder.forget();
    m_loading = true;
    if (loaded.state == FileStore::ReadState::ok) {
        if (loaded.cases)
            m_cases = std::move(*loaded.cases);
        else
            m_keepAside = !KeptFiles::setAsideNow(filePath());
    } else if (loaded.state == FileStore::ReadState::unreadable) {
        m_keepAside = !KeptFiles::setAsideNow(filePath());
    }
    ++m_revision;
    m_loading = false;
}

void CaseStore::land(bool announce)
{
    if (m_ready)
        return;
    CaseFileRead loaded = m_decoding.get();
    m_prepared = std::move(loaded.prepared);
    setPreparer(nullptr);
    take(std::move(loaded));
    m_preparedRevision = m_revision;
    m_ready = true;
    if (announce)
        Q_EMIT casesChanged();
    else // reached from a reader in the middle of its work: the views hear of it from the event loop
        QMetaObject::invokeMethod(this, &CaseStore::casesChanged, Qt::QueuedConnection);
}

void CaseStore::ensureReady() const
{
    // Only the decode's landing changes the store here, once.
    if (!m_ready)
        const_cast<CaseStore *>(this)->land(false);
}

const QList<CourtCase> &CaseStore::cases() const
{
    ensureReady();
    return m_cases;
}

QString CaseStore::filePath() const
{
    return FileStore::pathInRoot(m_file);
}

void CaseStore::announce(const Change &change)
{
    // A follower that changes the list again in its slot describes its own change to the others first.
    const Change outer = std::exchange(m_change, change);
    Q_EMIT casesChanged();
    m_change = outer;
}

QList<CourtCase> CaseStore::putInPlace(QList<CourtCase> cases, Change change)
{
    QList<CourtCase> before = std::exchange(m_cases, std::move(cases));
    m_encoder.replaced(before, m_cases);
    change.from = m_revision++;
    change.previous = &before;
    announce(change);
    return before;
}

void CaseStore::setCases(QList<CourtCase> cases)
{
    ensureReady();
    changeList(std::move(cases), {.kind = Change::Kind::replaced});
}

void CaseStore::changeList(QList<CourtCase> cases, const Change &change)
{
    QList<CourtCase> before = putInPlace(std::move(cases), change);
    if (m_loading)
        return;
    saveChange();
    if (m_onChange)
        m_onChange(before, m_cases);
    releaseInBackground(std::move(before));
}

bool CaseStore::save()
{
    return saveHere(FileLock::storeWait());
}

bool CaseStore::saveHere(FileLock::Wait wait, bool *busy)
{
    ensureReady();
    m_writer.flush();
    m_saveWanted = false; // this write takes every change
    QString reason;
    bool ok = false;
    {
        // One writer at a time across processes, as for every store file.
        const FileLock lock(filePath(), wait);
        if (busy && lock.isBusy()) {
            *busy = true; // the caller hands the save to the writer, which waits off this thread
            return false;
        }
        if (!lock.isLocked())
            reason = lock.error();
        else if (FileStore::clearForWrite(filePath(), m_keepAside, tell, &reason)) {
            // Once more with every case encoded when the last file turned out changed.
            for (bool again = true; again;) {
                const std::shared_ptr<CaseFileEncoder::Job> job = m_encoder.job(m_cases);
                ok = FileStore::writeAtomically(
                    filePath(), [&job](QIODevice &out) { return CaseFileEncoder::write(*job, out); },
                    &reason);
                if (ok)
                    CaseFileEncoder::landed(*job, filePath());
                again = m_encoder.finished(*job, ok);
            }
        }
    }
    report(ok, reason);
    return ok;
}

void CaseStore::saveChange()
{
    if (!m_writer.startsAtOnce()) {
        // Written once the running write's content is complete, with every change made until then: an edit
        // never waits for a write that another edit would replace.
        m_saveWanted = true;
        return;
    }
    if (m_cases.size() < backgroundSaveCases && !m_writer.isBusy()) {
        // Written here unless another process holds the file: the window does not wait for it.
        bool busy = false;
        saveHere(FileLock::Wait::none, &busy);
        if (!busy)
            return;
    }
    QString reason;
    if (!FileStore::clearForWrite(filePath(), m_keepAside, tell, &reason)) {
        report(false, reason);
        return;
    }
    // The writer's thread gets the changed cases and where the others stand in the last file; the whole list
    // only when every case is to be encoded. The next write begins as soon as this one's content is complete
    // and copies from it while it is made durable.
    const std::shared_ptr<CaseFileEncoder::Job> job = m_encoder.job(m_cases);
    m_writer.write({.produce = [job](QIODevice &out) { return CaseFileEncoder::write(*job, out); },
                    .done = [this, job](bool ok, const QString &why) { written(*job, ok, why); },
                    .written = [job](QFileDevice &file) { CaseFileEncoder::landed(*job, file); },
                    .ready = [this, job] { contentReady(*job); }});
}

void CaseStore::contentReady(CaseFileEncoder::Job &job)
{
    if (m_encoder.finished(job, true))
        m_saveWanted = true;
    if (std::exchange(m_saveWanted, false))
        saveChange();
}

void CaseStore::written(CaseFileEncoder::Job &job, bool ok, const QString &reason)
{
    // An edit the write took along is tried again at once when the write failed, as one made after it.
    if (!ok && CaseFileEncoder::tookEdits(job))
        m_saveWanted = true;
    // Nothing more when its content was complete: that went to the encoder already.
    if (m_encoder.finished(job, ok)) {
        // The last file was changed by someone else: nothing was written. At once again, every case encoded.
        m_saveWanted = false;
        saveChange();
        return;
    }
    report(ok, reason);
    if (std::exchange(m_saveWanted, false))
        saveChange();
}

void CaseStore::report(bool ok, const QString &reason)
{
    m_saveError = ok ? QString() : reason;
    if (FileStore::onMainThread()) {
        if (ok)
            UnsavedChanges::shared().saved(this);
        else
            UnsavedChanges::shared().failed(
                this, m_file, reason, [this] { return save(); },
                [this](QString *why) {
                    return FileStore::keepUnsaved(filePath(), RecordCoder::encodeCases(m_cases), why);
                });
        if (!ok && reason == FileLock::busyMessage())
            retryWhenFree();
    }
    WidgetReload::request();
}

void CaseStore::retryWhenFree()
{
    if (!m_busyRetry)
        m_busyRetry =
            new BusyRetry([this] { saveChange(); }, [this] { return !m_saveError.isEmpty(); }, this);
    m_busyRetry->arm();
}

void CaseStore::replaceQuietly(QList<CourtCase> cases)
{
    ensureReady();
    m_loading = true;
    QList<CourtCase> before = putInPlace(std::move(cases), {.kind = Change::Kind::replaced});
    m_loading = false;
    saveChange();
    releaseInBackground(std::move(before));
}

void CaseStore::upsert(CourtCase c)
{
    // Whole seconds, as the file keeps them: the list in memory then equals what is read back.
    c.updated = IsoDate::floorToSecond(Clock::now());
    ensureReady();
    const auto it =
        std::find_if(m_cases.cbegin(), m_cases.cend(), [&](const CourtCase &x) { return x.id == c.id; });
    if (it != m_cases.cend()) {
        setCaseAt(it - m_cases.cbegin(), std::move(c));
        return;
    }
    const QUuid id = c.id;
    QList<CourtCase> list = m_cases;
    list.append(std::move(c));
    const qsizetype position = list.size() - 1;
    changeList(std::move(list), {.kind = Change::Kind::added, .id = id, .position = position});
}

void CaseStore::setCaseAt(qsizetype position, CourtCase c)
{
    // In place: the list is copied only while another holds it too (a write under way), not on every edit.
    const CourtCase before = std::exchange(m_cases[position], std::move(c));
    m_encoder.changedAt(position);
    // A write under way that has not reached the case yet takes it along: the edit waits for that write only.
    const bool joined =
        !m_loading && m_writer.isBusy() && m_encoder.joinRunning(position, m_cases.at(position));
    // Taken before the signal: a slot may change the list again, even shorten it.
    const CourtCase after = m_onChange ? m_cases.at(position) : CourtCase{};
    const quint64 from = m_revision++;
    announce({.kind = Change::Kind::edited,
              .from = from,
              .id = before.id,
              .position = position,
              .before = &before});
    if (m_loading)
        return;
    if (!joined)
        saveChange();
    if (m_onChange)
        m_onChange({before}, {after});
}

void CaseStore::remove(const QUuid &id)
{
    ensureReady();
    const auto first =
        std::find_if(m_cases.cbegin(), m_cases.cend(), [&](const CourtCase &c) { return c.id == id; });
    const bool found = first != m_cases.cend();
    const QStringList acts = found ? ActFiles::namedBy({*first}) : QStringList();
    const qsizetype position = found ? first - m_cases.cbegin() : -1;
    QList<CourtCase> list = m_cases;
    list.removeIf([&](const CourtCase &c) { return c.id == id; });
    changeList(std::move(list), {.kind = Change::Kind::removed, .id = id, .position = position});
    // Once the list without the case is saved: an act another case (of any profile) still names stays.
    ActFiles::trashUnnamed(acts, m_cases);
}

void CaseStore::toggleArchive(const QUuid &id)
{
    ensureReady();
    const auto it =
        std::find_if(m_cases.cbegin(), m_cases.cend(), [&](const CourtCase &c) { return c.id == id; });
    if (it == m_cases.cend())
        return;
    CourtCase c = *it;
    c.archived = !c.archived;
    c.updated = IsoDate::floorToSecond(Clock::now());
    setCaseAt(it - m_cases.cbegin(), std::move(c));
}

QList<UpcomingHearing> CaseStore::upcoming(qsizetype limit) const
{
    return upcomingOf(cases(), limit);
}

QList<UpcomingHearing> CaseStore::upcomingOf(const QList<CourtCase> &cases, qsizetype limit)
{
    struct Pair
    {
        const CourtCase *c;
        const Hearing *h;
    };
    const QDateTime dayStart = Clock::startOfToday();
    std::vector<Pair> pairs;
    for (const CourtCase &c : cases) {
        if (c.archived)
            continue;
        for (const Hearing &h : c.hearings)
            if (!h.postponed && !(h.date < dayStart))
                pairs.push_back({&c, &h});
    }
    std::stable_sort(pairs.begin(), pairs.end(),
                     [](const Pair &a, const Pair &b) { return a.h->date < b.h->date; });
    const qsizetype n = std::clamp<qsizetype>(limit, 0, qsizetype(pairs.size()));
    QList<UpcomingHearing> out;
    out.reserve(n);
    for (qsizetype i = 0; i < n; ++i)
        out.append(UpcomingHearing{*pairs[size_t(i)].c, *pairs[size_t(i)].h});
    return out;
}

QList<CourtCase> CaseStore::loadFile(const QString &file)
{
    if (!PlainFileName::isPlain(file))
        return {};
    const FileStore::ReadResult read = FileStore::read(FileStore::pathInRoot(file));
    if (read.state != FileStore::ReadState::ok)
        return {};
    return RecordCoder::decodeCases(read.data).value_or(QList<CourtCase>());
}

bool CaseStore::write(const QList<CourtCase> &cases, const QString &file, QString *error)
{
    const QString path = FileStore::pathInRoot(file);
    // No store has looked at this file: keep it aside if it is damaged, as a store would before its first
    // save.
    const FileStore::ReadResult read = FileStore::read(path);
    bool keepAside = read.state == FileStore::ReadState::unreadable ||
                     (read.state == FileStore::ReadState::ok && !RecordCoder::decodeCases(read.data));
    if (!FileStore::clearForWrite(path, keepAside, tell, error))
        return false;
    return FileStore::writeAtomically(path, RecordCoder::encodeCases(cases), error);
}
