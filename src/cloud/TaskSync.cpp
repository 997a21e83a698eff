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

// The first run's sample tasks that were never edited (still stamped at the epoch): they belong to this
// computer only, or every computer that signs in would add its own copies to the account.
QList<MatrixTask> withoutSamples(const QList<MatrixTask> &tasks)
{
    const QDateTime never = QDateTime::fromSecsSinceEpoch(0, QTimeZone::utc());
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

bool sameContent(const MatrixTask &a, const MatrixTask &b)
{
    return a.title == b.title && a.quadrant == b.quadrant && a.done == b.done && a.due == b.due &&
           a.notes == b.notes;
}

} // namespace

TaskSync::TaskSync(QString profileId, TaskStore *tasks, QObject *parent)
    : QObject(parent), m_profileId(std::move(profileId)), m_tasks(tasks)
{
    m_pause.setSingleShot(true);
    m_pause.setInterval(pauseMs);
    connect(&m_pause, &QTimer::timeout, this, [this] { run(true); });

    if (m_tasks) {
        if (const auto stored = loadTombstones(m_profileId)) {
            QHash<QUuid, QDateTime> deleted = m_tasks->deleted();
            for (auto it = stored->cbegin(); it != stored->cend(); ++it)
                deleted.insert(it.key(), it.value());
            m_tasks->setDeleted(std::move(deleted));
        }
        JsonReader reader;
        const QJsonValue base = Settings::app().value(baseKey(m_profileId));
        if (base.isArray()) {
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
    if (m_closed)
        return;
    Settings::app().setValue(
        baseKey(m_profileId),
        QJsonDocument::fromJson(RecordCoder::encodeTasks(base, JsonWriter::Style::Compact)).array());
    m_base = std::move(base);
}

QList<MatrixTask> TaskSync::join(const QList<MatrixTask> &local, const QList<MatrixTask> &base,
                                 const QList<MatrixTask> &server, qint64 correction, QList<MatrixTask> *lost)
{
    QHash<QUuid, const MatrixTask *> b, s;
    for (const MatrixTask &t : base)
        b.insert(t.id, &t);
    for (const MatrixTask &t : server)
        s.insert(t.id, &t);
    QList<MatrixTask> out = local;
    for (MatrixTask &t : out) {
        const MatrixTask *was = b.value(t.id);
        const MatrixTask *now = s.value(t.id);
        if (!was || !now || sameContent(t, *was) || sameContent(*now, *was) || sameContent(t, *now))
            continue;
        const bool localWins = t.updated.addSecs(correction) > now->updated;
        bool conflict = false;
        const auto field = [&](auto member) {
            if (t.*member == now->*member || now->*member == was->*member)
                return;
            if (t.*member == was->*member)
                t.*member = now->*member;
            else {
                conflict = true;
                if (!localWins)
                    t.*member = now->*member;
            }
        };
        const MatrixTask mine = t;
        field(&MatrixTask::title);
        field(&MatrixTask::quadrant);
        field(&MatrixTask::done);
        field(&MatrixTask::due);
        field(&MatrixTask::notes);
        // Not older than the server's copy, so that the server takes the joined task.
        t.updated = std::max(t.updated, now->updated.addSecs(-correction));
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

QCoro::Task<> TaskSync::sync()
{
    return run(false);
}

void TaskSync::close()
{
    m_closed = true;
    m_pause.stop();
    m_client.reset();
}

QCoro::Task<> TaskSync::run(bool fromPause)
{
    if (m_closed || !m_client || !m_tasks)
        co_return;
    if (m_busy) {
        // The running sync sends what it took; this change must follow it, so it runs the pause again.
        if (fromPause)
            m_again = true;
        co_return;
    }
    m_busy = true;
    const QPointer<TaskSync> self(this);
    const std::shared_ptr<CloudClient> client = m_client;
    const quint64 generation = m_generation;
    QList<MatrixTask> taken = m_tasks->tasks();
    // A paused sync that found this one under way runs once this one has ended, however it ends.
    const auto ended = [this] {
        m_busy = false;
        if (m_again) {
            m_again = false;
            if (!m_closed)
                m_pause.start();
        }
    };

    // Tasks edited here since the last agreement are joined with what the server changed meanwhile before
    // they are sent: a whole task sent as it is would undo the other computer's edit of another field.
    if (m_base && taken != *m_base) {
        CloudResult<QList<MatrixTask>> current = co_await client->syncTasks({}, {});
        if (!self)
            co_return;
        // A change meanwhile has started the pause again; its own sync does the work.
        if (!current.ok() || m_closed || !m_tasks || (fromPause && generation != m_generation) ||
            m_tasks->tasks() != taken) {
            ended();
            co_return;
        }
        QList<MatrixTask> lost;
        QList<MatrixTask> joined = join(taken, *m_base, current.value(), client->clockCorrection(), &lost);
        for (const MatrixTask &t : lost) {
            const std::optional<QString> kept = ConflictCopy::write(t);
            if (!kept) {
                ended(); // not kept: nothing is sent, the next sync tries again
                co_return;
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
    QList<MatrixTask> wire = sent;
    QHash<QUuid, QDateTime> wireDeleted = sentDeleted;
    if (correction != 0) {
        const QDateTime never = QDateTime::fromSecsSinceEpoch(0, QTimeZone::utc());
        for (MatrixTask &t : wire)
            if (t.updated != never)
                t.updated = t.updated.addSecs(correction);
        for (QDateTime &at : wireDeleted)
            at = at.addSecs(correction);
    }
    CloudResult<QList<MatrixTask>> answer = co_await client->syncTasks(wire, wireDeleted);
    if (!self)
        co_return;
    m_busy = false;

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
    if (m_again) {
        m_again = false;
        if (!m_closed)
            m_pause.start();
    }
}
