#include "TaskSync.h"

#include "CloudClient.h"
#include "Settings.h"
#include "TaskStore.h"
#include "UuidText.h"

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
    }
}

QString TaskSync::key(const QString &profileId)
{
    return u"taskDel:"_s + profileId;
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
    const QList<MatrixTask> taken = m_tasks->tasks();
    const QList<MatrixTask> sent = withoutSamples(taken);
    const QHash<QUuid, QDateTime> sentDeleted = m_tasks->deleted();

    CloudResult<QList<MatrixTask>> answer = co_await client->syncTasks(sent, sentDeleted);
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
