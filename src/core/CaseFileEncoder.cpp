#include "CaseFileEncoder.h"

#include "RecordCoder.h"
#include "RecordFields.h"
#include "SavePhases.h"

#include <QHash>
#include <QUuid>
#include <algorithm>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace {

// Never stored: any seed will do, and one makes the hash take the processor's quick path where it has one.
constexpr size_t checkSeed = 0x9e3779b97f4a7c15u;

QByteArray encoded(const CourtCase &c)
{
    const SavePhases::Scope timed(SavePhases::encode);
    return CaseFileEncoder::encodeElement(c);
}

size_t checkOf(QByteArrayView bytes)
{
    return qHashBits(bytes.data(), size_t(bytes.size()), checkSeed);
}

qint64 modifiedNs(const struct stat &st)
{
    return qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
}

// Gathered writes: the system sees a few large writes rather than many small ones.
class Output
{
public:
    explicit Output(QIODevice &out) : m_out(out) { m_block.reserve(blockSize + 4096); }
    qint64 at() const { return m_at; }
    bool ok() const { return m_ok; }
    // Writes on from `to`, before where it stands.
    void rewind(qint64 to)
    {
        flush();
        m_ok = m_ok && m_out.seek(to);
        m_at = to;
    }
    void append(QByteArrayView bytes)
    {
        m_block.append(bytes);
        m_at += bytes.size();
        if (m_block.size() >= blockSize)
            flush();
    }
    // Large pieces go to the device as they are, after what was gathered.
    void put(QByteArrayView bytes)
    {
        flush();
        m_ok = m_ok && m_out.write(bytes.data(), bytes.size()) == bytes.size();
        m_at += bytes.size();
    }
    bool flush()
    {
        if (!m_block.isEmpty()) {
            m_ok = m_ok && m_out.write(m_block) == m_block.size();
            m_block.resize(0);
        }
        return m_ok;
    }

private:
    static constexpr qsizetype blockSize = 1 << 20;
    QIODevice &m_out;
    QByteArray m_block;
    qint64 m_at = 0;
    bool m_ok = true;
};

} // namespace

struct CaseFileEncoder::LastFile
{
    QFile file;
    qint64 size = -1;
    qint64 modified = -1;
};

CaseFileEncoder::CaseFileEncoder() = default;
CaseFileEncoder::~CaseFileEncoder() = default;

bool CaseFileEncoder::identical(const CourtCase &a, const CourtCase &b)
{
    // Record equality treats canonically equivalent texts as equal; reusing bytes needs the very same text.
    return RecordFields::same<RecordFields::exact>(a, b);
}

QByteArray CaseFileEncoder::encodeElement(const CourtCase &c)
{
    // Written inside an array so that the indentation is that of the file; then "[\n" and "\n]\n" come off.
    JsonWriter w(JsonWriter::Style::Pretty, 2048);
    w.beginArray();
    RecordCoder::write(w, c);
    w.endArray();
    QByteArray out = w.take();
    return out.mid(2, out.size() - 5);
}

void CaseFileEncoder::forget()
{
    m_joined.reset(); // positions of the list a write under way took no longer hold
    m_last.reset();
    m_slots = {};
    m_dirty.clear();
    m_moves.clear(); // a job under way that lands now is followed by a write of every case
    ++m_epoch;
}

void CaseFileEncoder::changedAt(qsizetype position)
{
    // Noted even while nothing is known of the file: a write of every case under way may have begun before.
    m_dirty[position] = ++m_generation;
}

void CaseFileEncoder::replaced(const QList<CourtCase> &before, const QList<CourtCase> &after)
{
    ++m_epoch;
    ++m_generation;
    m_joined.reset(); // the positions the write under way takes are those of the list before
    if (!m_last || m_slots.size() != before.size()) {
        forget();
        return;
    }
    // Where each case of the new list stood in the old one; the ids are looked up only where the lists part.
    QHash<QUuid, qsizetype> old;
    const auto oldPosition = [&](qsizetype i) -> qsizetype {
        if (i < before.size() && before.at(i).id == after.at(i).id)
            return i;
        if (old.isEmpty()) {
            old.reserve(before.size());
            for (qsizetype j = before.size() - 1; j >= 0; --j)
                old.insert(before.at(j).id, j);
        }
        return old.value(after.at(i).id, -1);
    };
    QList<Slot> slots(after.size());
    QList<qsizetype> from(m_jobUnderWay ? after.size() : 0, -1);
    std::map<qsizetype, quint64> dirty;
    // Past this many new or changed cases a write of every case costs about as much.
    const qsizetype limit = std::max<qsizetype>(64, after.size() / 8);
    for (qsizetype i = 0; i < after.size(); ++i) {
        const qsizetype j = oldPosition(i);
        if (!from.isEmpty())
            from[i] = j;
        if (j >= 0 && m_slots.at(j).offset >= 0 && !m_dirty.contains(j) &&
            identical(before.at(j), after.at(i))) {
            slots[i] = m_slots.at(j);
            continue;
        }
        dirty[i] = m_generation;
        if (qsizetype(dirty.size()) > limit) {
            forget();
            return;
        }
    }
    m_slots = std::move(slots);
    m_dirty = std::move(dirty);
    if (m_jobUnderWay) {
        // Where the cases of the file being written went, for when it lands.
        if (m_moves.size() >= maxMoves) {
            forget();
            return;
        }
        m_moves.emplace_back(m_epoch, std::move(from));
    }
}

std::shared_ptr<CaseFileEncoder::Job> CaseFileEncoder::job(const QList<CourtCase> &cases)
{
    m_jobUnderWay = true;
    m_joined.reset();
    auto job = std::make_shared<Job>();
    job->count = cases.size();
    job->generation = m_generation;
    job->epoch = m_epoch;
    if (!m_last || m_slots.size() != cases.size()) {
        job->whole = true;
        job->cases = cases;
        return job;
    }
    job->last = m_last;
    job->slots = m_slots;
    job->fresh.reserve(m_dirty.size());
    for (const auto &[position, generation] : m_dirty)
        job->fresh.emplace_back(position, cases.at(position));
    job->joined = std::make_shared<Joined>();
    job->joined->redoLeft = job->count / 2;
    m_joined = job->joined;
    return job;
}

bool CaseFileEncoder::joinRunning(qsizetype position, const CourtCase &c)
{
    // Only while the list's positions are those the job was taken for: a replacement drops the hand-over.
    if (!m_joined)
        return false;
    const auto dirty = m_dirty.find(position);
    if (dirty == m_dirty.end())
        return false;
    const std::lock_guard lock(m_joined->lock);
    if (m_joined->closed)
        return false;
    if (position < m_joined->head) {
        // Passed already: the write goes back for it while what it takes again stays within the budget.
        const qsizetype redo = m_joined->head - position;
        if (!m_joined->rewindable || redo > m_joined->redoLeft)
            return false;
        m_joined->redoLeft -= redo;
    }
    m_joined->waiting.insert_or_assign(position, std::pair{c, dirty->second});
    m_joined->handed = true;
    return true;
}

bool CaseFileEncoder::tookEdits(const Job &job)
{
    if (!job.joined)
        return false;
    const std::lock_guard lock(job.joined->lock);
    return job.joined->handed;
}

bool CaseFileEncoder::finished(Job &job, bool ok)
{
    if (std::exchange(job.finished, true))
        return false;
    // Jobs are written one at a time: none other is under way now.
    m_jobUnderWay = false;
    m_joined.reset();
    const std::vector<std::pair<quint64, QList<qsizetype>>> moves = std::exchange(m_moves, {});
    if (job.stale) {
        forget();
        return true;
    }
    if (!ok)
        return false; // the last file stays, and every change since it is still to be written
    if (!job.landedFile) {
        forget(); // not to be read back: the next write encodes every case
        return false;
    }
    QList<Slot> slots = job.written;
    if (job.epoch != m_epoch) {
        // Written for a list replaced since: its cases are followed to where they went, each replacement
        // after the other; the cases new since are to be written anyway.
        if (moves.empty() || moves.front().first != job.epoch + 1 || moves.back().first != m_epoch ||
            quint64(moves.size()) != m_epoch - job.epoch) {
            forget();
            return false;
        }
        for (const auto &[epoch, from] : moves) {
            QList<Slot> next(from.size());
            for (qsizetype i = 0; i < from.size(); ++i)
                if (from.at(i) >= 0)
                    next[i] = slots.at(from.at(i));
            slots = std::move(next);
        }
    }
    m_last = job.landedFile;
    m_slots = std::move(slots);
    // What changed after the job was taken is still to be written, unless the write took that very change.
    // A later change of a taken case has a later generation; after a replacement of the list every change
    // has one, so a position taken in the list before never matches.
    std::erase_if(m_dirty, [&](const auto &entry) { return entry.second <= job.generation; });
    if (job.joined) {
        const std::lock_guard lock(job.joined->lock);
        for (const auto &[position, generation] : job.joined->taken)
            if (const auto it = m_dirty.find(position); it != m_dirty.end() && it->second == generation)
                m_dirty.erase(it);
    }
    return false;
}

bool CaseFileEncoder::write(Job &job, QIODevice &out)
{
    job.written = {};
    job.bytes = 0;
    job.stale = false;
    job.rewinds = 0;
    const bool ok = job.whole ? writeWhole(job, out) : writeChanged(job, out);
    if (job.joined) {
        // Later edits go to the next write, and what was handed over but not taken is not kept here.
        const std::lock_guard lock(job.joined->lock);
        job.joined->closed = true;
        job.joined->waiting.clear();
    }
    // What the job held goes here, on the writing thread, not where its result is taken.
    job.cases = {};
    job.fresh.clear();
    return ok;
}

bool CaseFileEncoder::writeWhole(Job &job, QIODevice &out)
{
    Output o(out);
    if (job.cases.isEmpty()) {
        o.append("[]\n");
        job.bytes = o.at();
        return o.flush();
    }
    job.written.resize(job.cases.size());
    o.append("[\n");
    for (qsizetype i = 0; o.ok() && i < job.cases.size(); ++i) {
        if (i > 0)
            o.append(",\n");
        const QByteArray bytes = encoded(job.cases.at(i));
        job.written[i] = {o.at(), bytes.size(), checkOf(bytes)};
        o.append(bytes);
    }
    o.append("\n]\n");
    job.bytes = o.at();
    return o.flush();
}

bool CaseFileEncoder::writeChanged(Job &job, QIODevice &out)
{
    // Copy only from the very file written last, as it was left: a file changed in place since (or not as
    // long as written) makes every case encoded afresh.
    const LastFile &last = *job.last;
    struct stat st;
    if (::fstat(last.file.handle(), &st) != 0 || qint64(st.st_size) != last.size ||
        modifiedNs(st) != last.modified) {
        job.stale = true;
        return false;
    }
    // Going back for a case passed already needs a device that seeks.
    if (job.joined) {
        const std::lock_guard lock(job.joined->lock);
        job.joined->rewindable = !out.isSequential();
    }
    Output o(out);
    if (job.count == 0) {
        o.append("[]\n");
        job.bytes = o.at();
        return o.flush();
    }
    job.written.resize(job.count);
    const Slot *slots = job.slots.constData();
    auto fresh = job.fresh.cbegin();
    // The cases taken from the hand-over, for a step back over them.
    std::map<qsizetype, CourtCase> took;
    QByteArray window;
    // Back to a case handed over behind the write: everything from it on is written again.
    const auto goBack = [&](qsizetype back) {
        o.rewind(back > 0 ? job.written.at(back).offset - 2 : job.written.at(0).offset);
        fresh = std::lower_bound(job.fresh.cbegin(), job.fresh.cend(), back,
                                 [](const auto &entry, qsizetype at) { return entry.first < at; });
        ++job.rewinds;
        return back;
    };
    o.append("[\n");
    for (qsizetype i = 0; o.ok();) {
        if (i == job.count) {
            // Nothing joins once the last case is written, unless one came behind it first.
            qsizetype end = i;
            const qsizetype back = claim(job, i, end).back;
            if (back < 0)
                break;
            i = goBack(back);
            continue;
        }
        if (i > 0)
            o.append(",\n");
        const bool isFresh = fresh != job.fresh.cend() && fresh->first == i;
        const auto taken = took.lower_bound(i);
        const bool isTaken = taken != took.end() && taken->first == i;
        // A run of unchanged cases that follow each other in the last file, separators and all, read and
        // written a large piece at a time; each case's bytes are checked on the way.
        qsizetype stop = fresh != job.fresh.cend() ? fresh->first : job.count;
        if (taken != took.end())
            stop = std::min(stop, taken->first);
        constexpr qint64 windowSize = 1 << 20;
        const qint64 from = slots[i].offset;
        const bool known = !isFresh && !isTaken && from >= 0 && slots[i].size >= 2;
        qsizetype end = i + 1;
        while (known && end < stop && slots[end].offset == slots[end - 1].offset + slots[end - 1].size + 2 &&
               slots[end].offset + slots[end].size - from <= windowSize)
            ++end;
        Claim claimed = claim(job, i, end);
        if (claimed.back >= 0) {
            i = goBack(claimed.back);
            continue;
        }
        if (claimed.newer || isTaken || isFresh) {
            // Changed since the last file, or handed over while this write was under way.
            const CourtCase &c = claimed.newer ? (took[i] = std::move(*claimed.newer))
                                 : isTaken     ? taken->second
                                               : fresh->second;
            const QByteArray bytes = encoded(c);
            job.written[i] = {o.at(), bytes.size(), checkOf(bytes)};
            o.append(bytes);
            if (isFresh)
                ++fresh;
            ++i;
            continue;
        }
        if (!known) {
            job.stale = true;
            return false;
        }
        const qint64 to = slots[end - 1].offset + slots[end - 1].size;
        if (to > last.size) {
            job.stale = true;
            return false;
        }
        const qint64 at = o.at();
        {
            const SavePhases::Scope timed(SavePhases::copy);
            window.resize(qsizetype(to - from));
            if (::pread(last.file.handle(), window.data(), size_t(window.size()), off_t(from)) !=
                window.size()) {
                job.stale = true;
                return false;
            }
            for (qsizetype k = i; k < end; ++k) {
                const qsizetype start = qsizetype(slots[k].offset - from);
                if ((k > i && QByteArrayView(window).sliced(start - 2, 2) != ",\n") ||
                    checkOf(QByteArrayView(window).sliced(start, qsizetype(slots[k].size))) !=
                        slots[k].check) {
                    job.stale = true;
                    return false;
                }
                job.written[k] = {at + start, slots[k].size, slots[k].check};
            }
        }
        o.put(window);
        i = end;
    }
    if (!o.ok())
        return false;
    o.append("\n]\n");
    job.bytes = o.at();
    return o.flush();
}

CaseFileEncoder::Claim CaseFileEncoder::claim(Job &job, qsizetype from, qsizetype &end)
{
    if (!job.joined)
        return {};
    const std::lock_guard lock(job.joined->lock);
    auto &waiting = job.joined->waiting;
    if (!waiting.empty() && waiting.begin()->first < from) {
        // Handed over where the write has been: it goes back there and takes every position from it again.
        const qsizetype back = waiting.begin()->first;
        job.joined->head = back;
        return {std::nullopt, back};
    }
    if (from == job.count) {
        job.joined->closed = true;
        return {};
    }
    const auto next = waiting.lower_bound(from);
    if (next != waiting.end() && next->first == from) {
        job.joined->taken.emplace_back(from, next->second.second);
        std::optional<CourtCase> newer = std::move(next->second.first);
        waiting.erase(next);
        job.joined->head = from + 1;
        return {std::move(newer)};
    }
    if (next != waiting.end() && next->first < end)
        end = next->first;
    job.joined->head = end;
    return {};
}

void CaseFileEncoder::landed(Job &job, const QString &path)
{
    auto last = std::make_shared<LastFile>();
    last->file.setFileName(path);
    struct stat st;
    if (!last->file.open(QIODevice::ReadOnly | QIODevice::Unbuffered) ||
        ::fstat(last->file.handle(), &st) != 0 || qint64(st.st_size) != job.bytes)
        return;
    last->size = qint64(st.st_size);
    last->modified = modifiedNs(st);
    job.landedFile = std::move(last);
}

void CaseFileEncoder::landed(Job &job, const QFileDevice &file)
{
    // A reader of its own: the writer's handle may not read, and it goes with the writer.
    landed(job, QStringLiteral("/proc/self/fd/%1").arg(file.handle()));
}
