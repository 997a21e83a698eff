#include "TaskStore.h"

#include "BusyRetry.h"
#include "Clock.h"
#include "FileLock.h"
#include "FileStore.h"
#include "IsoDate.h"
#include "KeptFiles.h"
#include "RecordCoder.h"
#include "TaskMerge.h"
#include "Toasts.h"
#include "UnsavedChanges.h"
#include "WidgetReload.h"

#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QSet>
#include <QThread>
#include <algorithm>

using namespace Qt::Literals::StringLiterals;

const QString TaskStore::defaultFile = u"tasks.json"_s;

void TaskStore::setSaveGate(std::function<void(const QString &)> gate)
{
    m_saveGate = std::move(gate);
}

TaskStore::TaskStore(const QString &file, QObject *parent) : TaskStore(file, NoBackupCheck{}, parent)
{
    if (m_file == defaultFile)
        autoBackupIfNeeded();
}

TaskStore::TaskStore(const QString &file, NoBackupCheck, QObject *parent) : QObject(parent), m_file(file)
{
    load();
}

TaskStore &TaskStore::shared()
{
    // Published before its backup check runs: the check may ask the local workspace for its cases, and that
    // workspace uses this very store.
    static TaskStore *store = nullptr;
    if (!store) {
        store = new TaskStore(defaultFile, NoBackupCheck{});
        if (FileStore::onMainThread()) {
            store->follow();
            store->backUpWhenReady();
        } else {
            store->autoBackupIfNeeded();
        }
    }
    return *store;
}

QList<MatrixTask> TaskStore::sample()
{
    const QDateTime today = Clock::startOfToday();
    const struct
    {
        const char16_t *title;
        Quadrant quadrant;
        qint64 dueSeconds; // after the start of today; negative: no due date
    } seeds[] = {
        {u"Подготовить иск в суд", Quadrant::doNow, 43200},
        {u"Ответить клиенту по контракту", Quadrant::doNow, 50400},
        {u"Решить вопрос с перевозчиком", Quadrant::doNow, 64800},
        {u"Проверить документы по делу", Quadrant::doNow, -1},
        {u"Стратегия по делу клиента", Quadrant::plan, -1},
        {u"Обучение / английский", Quadrant::plan, -1},
        {u"Подготовка справок / выписок", Quadrant::delegate, -1},
        {u"Соцсети и новости", Quadrant::drop, -1},
    };
    QList<MatrixTask> tasks;
    for (const auto &s : seeds) {
        std::optional<QDateTime> due;
        if (s.dueSeconds >= 0)
            due = today.addSecs(s.dueSeconds);
        tasks.append(MatrixTask::create(QString::fromUtf16(s.title), s.quadrant, due));
    }
    return tasks;
}

QString TaskStore::filePath() const
{
    return FileStore::pathInRoot(m_file);
}

void TaskStore::load()
{
    m_loading = true;
    const FileStore::ReadResult read = FileStore::read(filePath());
    switch (read.state) {
    case FileStore::ReadState::ok:
        if (auto tasks = RecordCoder::decodeTasks(read.data)) {
            m_base = *tasks;
            m_baseBytes = read.data;
            assign(std::move(*tasks));
        } else {
            setAsideAtLoad();
        }
        break;
    case FileStore::ReadState::unreadable:
        setAsideAtLoad();
        break;
    case FileStore::ReadState::missing:
        if (m_file == defaultFile && !FileStore::isOwner()) {
            m_samplesOnly = true;
            assign(sample()); // the application writes the first run's list; a widget only shows it
        } else if (m_file == defaultFile) {
            // Written at once, so that the window and the widgets show the same tasks and a widget's button
            // finds its task. When another process wrote its own first list meanwhile, that one is taken.
            QList<MatrixTask> seeds = sample();
            const QByteArray bytes = RecordCoder::encodeTasks(seeds);
            if (FileStore::createAtomically(filePath(), bytes)) {
                m_base = seeds;
                m_baseBytes = bytes;
                m_samplesOnly = true;
                assign(std::move(seeds));
            } else {
                const FileStore::ReadResult again = FileStore::read(filePath());
                std::optional<QList<MatrixTask>> theirs;
                if (again.state == FileStore::ReadState::ok)
                    theirs = RecordCoder::decodeTasks(again.data);
                if (theirs) {
                    m_base = *theirs;
                    m_baseBytes = again.data;
                    assign(std::move(*theirs));
                } else {
                    m_keepAside = again.state != FileStore::ReadState::missing;
                    assign(std::move(seeds));
                }
            }
        } else {
            // A new profile starts with a saved copy of the local tasks.
            const FileStore::ReadResult local = FileStore::read(FileStore::pathInRoot(defaultFile));
            QList<MatrixTask> tasks;
            if (local.state == FileStore::ReadState::ok)
                tasks = RecordCoder::decodeTasks(local.data).value_or(QList<MatrixTask>());
            assign(std::move(tasks));
            save();
        }
        break;
    }
    m_loading = false;
}

void TaskStore::setAsideAtLoad()
{
    m_keepAside = !KeptFiles::setAsideNow(filePath());
    // An empty list in its place, or the next store opened on a missing "tasks.json" (a widget's) would
    // write the first run's tasks there.
    if (!m_keepAside && m_file == defaultFile) {
        const QByteArray empty = RecordCoder::encodeTasks({});
        if (FileStore::createAtomically(filePath(), empty))
            m_baseBytes = empty;
    }
}

void TaskStore::assign(QList<MatrixTask> tasks)
{
    m_tasks = std::move(tasks);
    Q_EMIT tasksChanged();
}

void TaskStore::setTasks(QList<MatrixTask> tasks)
{
    const QList<MatrixTask> before = m_tasks;
    assign(std::move(tasks));
    if (m_loading)
        return;
    m_samplesOnly = false;
    stamp(before);
    save();
    if (m_onChange)
        m_onChange();
}

void TaskStore::stamp(const QList<MatrixTask> &before)
{
    QHash<QUuid, qsizetype> previous;
    previous.reserve(before.size());
    for (qsizetype i = 0; i < before.size(); ++i)
        if (!previous.contains(before.at(i).id))
            previous.insert(before.at(i).id, i);

    const QDateTime now = IsoDate::floorToSecond(Clock::now());
    m_loading = true;
    QList<MatrixTask> list = m_tasks;
    bool changed = false;
    for (MatrixTask &t : list) {
        const auto it = previous.constFind(t.id);
        if (it == previous.constEnd() || before.at(*it) != t) {
            t.updated = now;
            changed = true;
        }
    }
    if (changed)
        assign(std::move(list));
    m_loading = false;

    if (m_file == defaultFile)
        return; // the local database has no server to tell about deletions
    QSet<QUuid> present;
    present.reserve(m_tasks.size());
    for (const MatrixTask &t : std::as_const(m_tasks))
        present.insert(t.id);
    for (const MatrixTask &t : before)
        if (!present.contains(t.id))
            m_deleted.insert(t.id, now);
}

bool TaskStore::save()
{
    bool ok = false;
    bool busy = false;
    QString reason;
    {
        // Other processes save the same file: nobody may write between our re-read and our rename.
        // Not waited for on the application's main thread: a busy file is tried again once the holder lets
        // go.
        const FileLock lock(filePath(), FileLock::storeWait());
        busy = lock.isBusy();
        if (!lock.isLocked())
            reason = lock.error();
        else if (!m_keepAside)
            takeInDisk();
        if (m_saveGate) {
            const auto gate = m_saveGate; // a gate may take itself away
            gate(filePath());
        }
        if (lock.isLocked() && FileStore::clearForWrite(
                                   filePath(), m_keepAside,
                                   [](const QString &message) { Toasts::shared().show(message); }, &reason)) {
            const QByteArray bytes = RecordCoder::encodeTasks(m_tasks);
            ok = FileStore::writeAtomically(filePath(), bytes, &reason);
            if (ok) {
                m_base = m_tasks;
                m_baseBytes = bytes;
            }
        }
    }
    m_saveError = ok ? QString() : reason;
    if (FileStore::onMainThread() && thread() == QThread::currentThread()) {
        if (ok)
            UnsavedChanges::shared().saved(this);
        else
            UnsavedChanges::shared().failed(
                this, m_file, reason, [this] { return save(); },
                [this](QString *why) {
                    return FileStore::keepUnsaved(filePath(), RecordCoder::encodeTasks(m_tasks), why);
                });
        if (busy)
            retryWhenFree();
    }
    WidgetReload::request();
    return ok;
}

void TaskStore::retryWhenFree()
{
    if (!m_busyRetry)
        m_busyRetry = new BusyRetry([this] { save(); }, [this] { return !m_saveError.isEmpty(); }, this);
    m_busyRetry->arm();
}

void TaskStore::takeInDisk()
{
    const FileStore::ReadResult read = FileStore::read(filePath());
    // A file that went away is written again by the next save; one that cannot be read is left to the save,
    // which keeps it aside.
    if (read.state == FileStore::ReadState::missing || read.data == m_baseBytes)
        return;
    std::optional<QList<MatrixTask>> disk;
    if (read.state == FileStore::ReadState::ok)
        disk = RecordCoder::decodeTasks(read.data);
    if (!disk) {
        m_keepAside = true;
        return;
    }
    QList<MatrixTask> merged = TaskMerge::merge(m_base, m_tasks, *disk);
    m_base = std::move(*disk);
    m_baseBytes = read.data;
    if (merged != m_tasks) {
        const bool wasLoading = m_loading;
        m_loading = true;
        assign(std::move(merged));
        m_loading = wasLoading;
    }
}

void TaskStore::reload()
{
    if (m_keepAside)
        return;
    // Other files of the folder change it too: a file with the stamp of the last reload holds nothing new.
    // The stamp is taken before the read, so a write that lands meanwhile is read by the next reload.
    const std::optional<FileStore::Stamp> stamp = FileStore::stamp(filePath());
    if (stamp && stamp == m_readStamp)
        return;
    takeInDisk();
    m_readStamp = stamp;
}

void TaskStore::follow()
{
    if (m_following)
        return;
    m_following = true;
    // Every writer replaces the file by renaming a new one into the folder, so watching the folder sees each
    // write; the file itself is not watched, a watch on it ends with the first replacement.
    auto *watcher = new QFileSystemWatcher(this);
    watcher->setObjectName(u"taskFileWatcher"_s);
    connect(watcher, &QFileSystemWatcher::directoryChanged, this, &TaskStore::scheduleReload);
    if (watcher->addPath(QFileInfo(filePath()).absolutePath()))
        return;
    // Without a watch, the reload request the writers send over the session bus tells of their writes.
    auto *listener = new WidgetReload(this);
    connect(listener, &WidgetReload::reloadRequested, this, &TaskStore::scheduleReload);
}

void TaskStore::scheduleReload()
{
    // One save sends several notices at once (its new file made, then renamed into place): one read for all.
    if (m_reloadPending)
        return;
    m_reloadPending = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_reloadPending = false;
            reload();
        },
        Qt::QueuedConnection);
}

void TaskStore::replaceQuietly(QList<MatrixTask> tasks)
{
    m_loading = true;
    assign(std::move(tasks));
    m_loading = false;
    save();
}

QList<MatrixTask> TaskStore::items(Quadrant q) const
{
    QList<MatrixTask> out;
    for (const MatrixTask &t : m_tasks)
        if (t.quadrant == q)
            out.append(t);
    std::stable_sort(out.begin(), out.end(), [](const MatrixTask &a, const MatrixTask &b) {
        if (a.done != b.done)
            return !a.done;
        if (!a.due || !b.due)
            return a.due.has_value() && !b.due.has_value();
        return *a.due < *b.due;
    });
    return out;
}

void TaskStore::move(const QUuid &id, Quadrant q)
{
    QList<MatrixTask> list = m_tasks;
    const auto it = std::find_if(list.begin(), list.end(), [&](const MatrixTask &t) { return t.id == id; });
    if (it == list.end())
        return;
    it->quadrant = q;
    setTasks(std::move(list));
}

void TaskStore::toggle(const QUuid &id)
{
    QList<MatrixTask> list = m_tasks;
    const auto it = std::find_if(list.begin(), list.end(), [&](const MatrixTask &t) { return t.id == id; });
    if (it == list.end())
        return;
    it->done = !it->done;
    setTasks(std::move(list));
}

void TaskStore::remove(const QUuid &id)
{
    QList<MatrixTask> list = m_tasks;
    list.removeIf([&](const MatrixTask &t) { return t.id == id; });
    setTasks(std::move(list));
}

void TaskStore::add(MatrixTask task)
{
    QList<MatrixTask> list = m_tasks;
    list.append(std::move(task));
    setTasks(std::move(list));
}

void TaskStore::clearDone()
{
    QList<MatrixTask> list = m_tasks;
    list.removeIf([](const MatrixTask &t) { return t.done; });
    setTasks(std::move(list));
}
