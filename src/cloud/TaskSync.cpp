#include "TaskSync.h"

#include "CloudClient.h"
#include "ConflictCopy.h"
#include "JsonReader.h"
#include "RecordCoder.h"
#include "Settings.h"
#include "TaskStore.h"
#include "UuidText.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QTimeZone>

using namespace Qt::Literals::StringLiterals;

namespace {

const QDateTime never = QDateTime::fromSecsSinceEpoch(0, QTimeZone::utc());

// The first run's sample tasks that were never edited (still stamped at the epoch): they belong to this
// computer only, or every computer that signs in would add its own copies to the account.
QList<MatrixTask> withoutSamples(const QList<MatrixTask> &tasks)
{
    QSet<QPair<QString, int>> samples;
    for (const MatrixTask &t : TaskStore::sample())
        samples.insert({t.title, int(t.quadrant)});
    QList<MatrixTask> out;
    out.reserve(tasks.size());
    for (const MatrixTask &t : tasks)
        if (t.updated != never || !samples.contains({t.title, int(t.quadrant)}))
            out.append(t);
    return out;
}

// Equal in everything a user edits (not the stamps).
bool sameContent(const MatrixTask &a, const MatrixTask &b)
{
    return a.title == b.title && a.quadrant == b.quadrant && a.done == b.done && a.due == b.due &&
           a.notes == b.notes;
}

QHash<QUuid, const MatrixTask *> byId(const QList<MatrixTask> &tasks)
{
    QHash<QUuid, const MatrixTask *> out;
    out.reserve(tasks.size());
    for (const MatrixTask &t : tasks)
        out.insert(t.id, &t);
    return out;
}

// A task the list last agreed on was edited here: only such a task needs the server's copy to join with.
bool editedSince(const QList<MatrixTask> &tasks, const QList<MatrixTask> &base)
{
    const QHash<QUuid, const MatrixTask *> agreed = byId(base);
    for (const MatrixTask &t : tasks) {
        const MatrixTask *was = agreed.value(t.id);
        if (was && !sameContent(t, *was))
            return true;
    }
    return false;
}

// The tasks on the server's time line: one stamped here (new, or changed since the list last agreed) gets
// the correction; one still as the server gave it keeps its time, or a clock behind the server's would make
// a stale copy look newer than another computer's edit.
QList<MatrixTask> onServerLine(const QList<MatrixTask> &tasks, const std::optional<QList<MatrixTask>> &base,
                               qint64 correction)
{
    if (correction == 0)
        return tasks;
    const QHash<QUuid, const MatrixTask *> agreed = base ? byId(*base) : QHash<QUuid, const MatrixTask *>();
    QList<MatrixTask> out = tasks;
    for (MatrixTask &t : out) {
        const MatrixTask *was = agreed.value(t.id);
        if (t.updated != never && !(was && *was == t))
            t.updated = t.updated.addSecs(correction);
    }
    return out;
}

} // namespace

TaskSync::TaskSync(QString profileId, TaskStore *tasks, QObject *parent)
    : QObject(parent), m_profileId(std::move(profileId)), m_tasks(tasks)
{
    connect(&m_pause, &PauseTimer::timeout, this, [this] { runPaused(); });

    if (m_tasks) {
        if (const auto stored = loadTombstones(m_profileId)) {
            QHash<QUuid, QDateTime> deleted = m_tasks->deleted();
            for (auto it = stored->cbegin(); it != stored->cend(); ++it)
                deleted.insert(it.key(), it.value());
            m_tasks->setDeleted(std::move(deleted));
        }
        const QJsonValue base = Settings::app().value(baseKey(m_profileId));
        if (base.isArray()) {
            JsonReader reader;
            QList<MatrixTask> list = RecordCoder::readTasks(reader, base);
            if (!reader.failed())
                m_base = std::move(list);
        }
    }
}

QString TaskSync::key(const QString &profileId)
{
    return u"taskDel:"_s + profileId;
}

QString TaskSync::baseKey(const QString &profileId)
{
    return u"taskBase:"_s + profileId;
}

void TaskSync::setBase(QList<MatrixTask> base)
{
    if (m_closed || (m_base && *m_base == base))
        return;
    Settings::app().setValue(
        baseKey(m_profileId),
        QJsonDocument::fromJson(RecordCoder::encodeTasks(base, JsonWriter::Style::Compact)).array());
    m_base = std::move(base);
}

QList<MatrixTask> TaskSync::join(const QList<MatrixTask> &local, const QList<MatrixTask> &base,
                                 const QList<MatrixTask> &server, qint64 correction, QList<MatrixTask> *lost)
{
    const QHash<QUuid, const MatrixTask *> b = byId(base);
    const QHash<QUuid, const MatrixTask *> s = byId(server);
    QList<MatrixTask> out = local;
    for (MatrixTask &t : out) {
        const MatrixTask *was = b.value(t.id);
        const MatrixTask *now = s.value(t.id);
        if (!was || !now || sameContent(t, *was) || sameContent(*now, *was) || sameContent(t, *now))
            continue;
        const bool localWins = t.updated.addSecs(correction) > now->updated;
        bool conflict = false;
        const MatrixTask mine = t;
        const auto field = [&](auto member) {
            if (t.*member == now->*member || now->*member == was->*member)
                return;
            if (t.*member == was->*member) {
                t.*member = now->*member;
            } else {
                conflict = true;
                if (!localWins)
                    t.*member = now->*member;
            }
        };
        field(&MatrixTask::title);
        field(&MatrixTask::quadrant);
        field(&MatrixTask::done);
        field(&MatrixTask::due);
        field(&MatrixTask::notes);
        // Just after the server's copy on its time line, so that the server takes the joined task and a
        // computer sending its older copy again does not tie with it.
        t.updated = std::max(t.updated, now->updated.addSecs(1 - correction));
        if (conflict && lost)
            lost->append(localWins ? *now : mine);
    }
    return out;
}

std::optional<QHash<QUuid, QDateTime>> TaskSync::loadTombstones(const QString &profileId)
{
    const QJsonValue v = Settings::app().value(key(profileId));
    if (!v.isObject())
        return std::nullopt;
    const QJsonObject o = v.toObject();
    QHash<QUuid, QDateTime> out;
    for (auto it = o.constBegin(); it != o.constEnd(); ++it) {
        if (!it.value().isDouble())
            return std::nullopt;
        const double seconds = it.value().toDouble();
        if (const auto id = UuidText::parse(it.key()))
            out.insert(*id, QDateTime::fromMSecsSinceEpoch(qRound64(seconds * 1000.0), QTimeZone::utc()));
    }
    return out;
}

void TaskSync::persist()
{
    if (m_closed || !m_tasks)
        return;
    QJsonObject o;
    const QHash<QUuid, QDateTime> &deleted = m_tasks->deleted();
    for (auto it = deleted.cbegin(); it != deleted.cend(); ++it)
        o.insert(UuidText::toString(it.key()), double(it.value().toMSecsSinceEpoch()) / 1000.0);
    Settings::app().setValue(key(m_profileId), o);
}

void TaskSync::changed()
{
    if (m_closed)
        return;
    persist();
    ++m_generation;
    m_pause.start(); // a change during the pause starts it again
}

QCoro::Task<> TaskSync::runPaused()
{
    const QPointer<TaskSync> self(this);
    const std::optional<CloudError> failure = co_await run(true);
    if (self && failure)
        Q_EMIT failed(*failure);
}

QCoro::Task<std::optional<CloudError>> TaskSync::sync()
{
    return run(false);
}

void TaskSync::close()
{
    m_closed = true;
    m_pause.stop();
    m_client.reset();
}

QCoro::Task<std::optional<CloudError>> TaskSync::run(bool fromPause)
{
    if (m_closed || !m_client || !m_tasks)
        co_return std::nullopt;
    if (m_busy) {
        // The running sync sends what it took; this change must follow it, so it runs the pause again.
        if (fromPause)
            m_again = true;
        co_return std::nullopt;
    }
    m_busy = true;
    Q_EMIT busyChanged(true);
    const QPointer<TaskSync> self(this);
    const std::shared_ptr<CloudClient> client = m_client;
    const quint64 generation = m_generation;
    QList<MatrixTask> taken = m_tasks->tasks();

    // Tasks edited here since the last agreement are joined with what the server changed meanwhile before
    // they are sent; new tasks and deletions need no join.
    if (m_base && editedSince(taken, *m_base)) {
        const QList<MatrixTask> none;
        const QHash<QUuid, QDateTime> noTombstones;
        CloudResult<QList<MatrixTask>> current = co_await client->syncTasks(none, noTombstones);
        if (!self)
            co_return std::nullopt;
        // A change meanwhile has started the pause again; its own sync does the work.
        if (!current.ok()) {
            ended();
            co_return current.error();
        }
        if (m_closed || !m_tasks || (fromPause && generation != m_generation) || m_tasks->tasks() != taken) {
            ended();
            co_return std::nullopt;
        }
        QList<MatrixTask> lost;
        QList<MatrixTask> joined = join(taken, *m_base, current.value(), client->clockCorrection(), &lost);
        for (const MatrixTask &t : lost) {
            const std::optional<QString> kept = ConflictCopy::write(t);
            if (!kept) {
                ended(); // not kept: nothing is sent, the next sync tries again
                co_return std::nullopt;
            }
            ConflictCopy::announce(t, kept);
        }
        if (joined != taken) {
            m_tasks->replaceQuietly(joined);
            taken = std::move(joined);
        }
    }
    const QList<MatrixTask> sent = withoutSamples(taken);
    const QHash<QUuid, QDateTime> sentDeleted = m_tasks->deleted();

    // Edit and deletion times on the server's time line, so that the server orders them truly.
    const qint64 correction = client->clockCorrection();
    const QList<MatrixTask> wire = onServerLine(sent, m_base, correction);
    QHash<QUuid, QDateTime> wireDeleted = sentDeleted;
    for (QDateTime &at : wireDeleted)
        at = at.addSecs(correction);
    CloudResult<QList<MatrixTask>> answer = co_await client->syncTasks(wire, wireDeleted);
    if (!self)
        co_return std::nullopt;

    // A sync started by the pause is abandoned by any change made meanwhile: nothing of it is applied and
    // every tombstone stays for the next one.
    const bool abandoned = fromPause && generation != m_generation;
    if (answer.ok() && !abandoned && !m_closed && m_tasks) {
        QHash<QUuid, QDateTime> deleted = m_tasks->deleted();
        for (auto it = sentDeleted.cbegin(); it != sentDeleted.cend(); ++it) {
            const auto now = deleted.constFind(it.key());
            if (now != deleted.cend() && now.value() == it.value())
                deleted.remove(it.key());
        }
        m_tasks->setDeleted(deleted);
        persist();
        if (m_tasks->tasks() == taken && deleted.isEmpty()) {
            setBase(answer.value());
            if (answer.value() != taken)
                m_tasks->replaceQuietly(answer.take());
        } else {
            changed();
        }
    }
    ended();
    if (!answer.ok() && !abandoned)
        co_return answer.error();
    co_return std::nullopt;
}

// A paused sync that found this one under way runs once this one has ended, however it ends.
void TaskSync::ended()
{
    m_busy = false;
    if (m_again) {
        m_again = false;
        if (!m_closed)
            m_pause.start();
    }
    Q_EMIT busyChanged(false);
}
