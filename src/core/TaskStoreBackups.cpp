// The task store's whole-data-set operations: the "Backups" folder with its daily backup and its limit,
// restoring from a bundle or a bare task list, and the tasks CSV.
#include "TaskStore.h"

#include "AppPaths.h"
#include "BackupBundle.h"
#include "CaseStore.h"
#include "Clock.h"
#include "CsvWriter.h"
#include "FileStore.h"
#include "FileWriter.h"
#include "IsoDate.h"
#include "L10n.h"
#include "LocalCaseStore.h"
#include "Numerals.h"
#include "RecordCoder.h"
#include "Settings.h"
#include "Toasts.h"

#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFileInfo>

using namespace Qt::Literals::StringLiterals;

namespace {
const QString lastBackupKey = u"lastBackup"_s;
} // namespace

QString TaskStore::backupDir()
{
    const QString dir = AppPaths::container() + u"/Backups"_s;
    QDir().mkpath(dir);
    return dir;
}

QStringList TaskStore::backups()
{
    // Regular files only: pruning must never take a folder with it.
    const QFileInfoList entries =
        QDir(backupDir()).entryInfoList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::NoSort);
    QStringList names;
    for (const QFileInfo &e : entries) {
        const QString name = e.fileName();
        // The extension is what follows the last dot of a name that has more than just the extension.
        if (name.endsWith(u".json"_s) && name.size() > 5)
            names.append(name);
    }
    std::stable_sort(names.begin(), names.end(), [](const QString &a, const QString &b) { return b < a; });
    const QString dir = backupDir();
    QStringList paths;
    for (const QString &n : std::as_const(names))
        paths.append(dir + u'/' + n);
    return paths;
}

void TaskStore::pruneBackups(int keep)
{
    const QStringList all = backups();
    for (qsizetype i = keep; i < all.size(); ++i)
        QFile::remove(all.at(i));
}

QList<CourtCase> TaskStore::localCases() const
{
    // The lent store lives on the main thread; any other thread (the widget host's toggle) reads the file.
    if (FileStore::onMainThread() && m_localCases)
        return m_localCases->localStore().cases();
    return CaseStore::loadFile(u"cases.json"_s);
}

QByteArray TaskStore::bundleData() const
{
    BackupBundle bundle;
    bundle.tasks = m_tasks;
    bundle.cases = localCases();
    return bundle.encode();
}

QString TaskStore::newBackupName()
{
    return u"backup_"_s + Clock::localNow().toString(u"yyyy-MM-dd_HH-mm-ss"_s) + u".json"_s;
}

std::optional<QString> TaskStore::makeBackup(QString *reason)
{
    const QString name = newBackupName();
    const QString path = backupDir() + u'/' + name;
    QString error;
    const bool ok = FileStore::writeAtomically(path, bundleData(), &error);
    finishBackup(ok, name, error);
    if (!ok) {
        if (reason)
            *reason = error;
        return std::nullopt;
    }
    return path;
}

void TaskStore::finishBackup(bool ok, const QString &name, const QString &reason)
{
    if (!ok) {
        Toasts::shared().show(L(u"backup.fail"_s) + u'\n' + reason);
        return;
    }
    pruneBackups(backupsKept);
    Toasts::shared().show(L(u"backup.ok"_s) + u'\n' + name);
    Settings::group().setValue(lastBackupKey, QString::fromLatin1(IsoDate::format(Clock::now())));
}

std::optional<QDateTime> TaskStore::lastBackup()
{
    const QJsonValue v = Settings::group().value(lastBackupKey);
    if (v.isString())
        return IsoDate::parse(v.toString());
    if (v.isDouble()) // seconds since the epoch, as other writers may keep it
        return QDateTime::fromSecsSinceEpoch(qint64(v.toDouble()), Qt::UTC);
    return std::nullopt;
}

bool TaskStore::backupDue(const std::optional<QDateTime> &last, const QDateTime &now)
{
    if (!last || !last->isValid())
        return true;
    if (now < *last)
        return true;
    return last->msecsTo(now) > qint64(86400) * 1000;
}

void TaskStore::autoBackupIfNeeded()
{
    // The daily backup is the application's; the widget host's workers only read and toggle.
    if (!FileStore::isOwner() && !FileStore::onMainThread())
        return;
    if (!backupDue(lastBackup(), Clock::now()))
        return;
    if ((m_tasks.isEmpty() || m_samplesOnly) && localCases().isEmpty())
        return;
    makeBackup();
}

namespace {
const QEvent::Type dailyBackupCheck = QEvent::Type(QEvent::registerEventType());
}

void TaskStore::backUpWhenReady()
{
    // Not while the application starts: from the event loop, when the local workspace is open, and behind the
    // paints already asked for (posted at this low priority too): the worker encoding every case would
    // otherwise compete with drawing the cases that just landed.
    QCoreApplication::postEvent(this, new QEvent(dailyBackupCheck), Qt::LowEventPriority);
}

bool TaskStore::event(QEvent *e)
{
    if (e->type() != dailyBackupCheck)
        return QObject::event(e);
    checkDailyBackup();
    return true;
}

void TaskStore::checkDailyBackup()
{
    if (m_dailyBackup || !backupDue(lastBackup(), Clock::now()))
        return;
    CaseStore *local = m_localCases ? &m_localCases->localStore() : nullptr;
    if (local && !local->isReady()) {
        // Made from the list the window shows, once it is decoded, rather than decoding the file again.
        connect(local, &CaseStore::casesChanged, this, &TaskStore::backUpWhenReady, Qt::SingleShotConnection);
        return;
    }
    const QList<CourtCase> cases = local ? local->cases() : localCases();
    if ((m_tasks.isEmpty() || m_samplesOnly) && cases.isEmpty())
        return;
    const QString name = newBackupName();
    auto *writer = new FileWriter(backupDir() + u'/' + name, this);
    m_dailyBackup = writer;
    // Copies of both lists go to the worker; they share their data with the stores until those change.
    writer->write(
        [tasks = m_tasks, cases](QIODevice &out) {
            BackupBundle bundle;
            bundle.tasks = tasks;
            bundle.cases = cases;
            const QByteArray bytes = bundle.encode();
            return out.write(bytes) == bytes.size();
        },
        [this, writer, name](bool ok, const QString &reason) {
            writer->deleteLater();
            finishBackup(ok, name, reason);
        });
}

std::optional<TaskStore::Restorable> TaskStore::readRestorable(const QString &path, QString *error,
                                                               bool *badFile)
{
    if (badFile)
        *badFile = false;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        if (error)
            *error = f.errorString();
        return std::nullopt;
    }
    const QByteArray data = f.readAll();
    if (f.error() != QFileDevice::NoError) {
        if (error)
            *error = f.errorString();
        return std::nullopt;
    }
    if (std::optional<BackupBundle> bundle = BackupBundle::decode(data))
        return Restorable{std::move(bundle->tasks), std::move(bundle->cases)};
    QString why;
    std::optional<QList<MatrixTask>> list = RecordCoder::decodeTasks(data, &why);
    if (!list) {
        if (error)
            *error = why;
        if (badFile)
            *badFile = true;
        return std::nullopt;
    }
    return Restorable{std::move(*list), std::nullopt};
}

bool TaskStore::restore(const QString &path, QString *error, bool *badFile)
{
    std::optional<Restorable> incoming = readRestorable(path, error, badFile);
    return incoming && restore(std::move(*incoming), error);
}

bool TaskStore::restore(Restorable incoming, QString *error)
{
    QList<CourtCase> cases = incoming.cases ? std::move(*incoming.cases) : localCases();

    // The state before the restore, so that it can be undone: without it nothing is replaced.
    QString reason;
    if (!makeBackup(&reason)) {
        const QString message = L(u"restore.noBackup"_s) + u'\n' + reason;
        Toasts::shared().show(message);
        if (error)
            *error = message;
        return false;
    }
    const qsizetype taskCount = incoming.tasks.size();
    const qsizetype caseCount = cases.size();
    setTasks(std::move(incoming.tasks));
    const QString tasksError = m_saveError;
    QString casesError;
    bool casesSaved = false;
    if (m_localCases) {
        CaseStore &local = m_localCases->localStore();
        local.setCases(cases);
        // A restore says whether its cases reached the disk: the write of a long list is waited for.
        local.flush();
        casesError = local.saveError();
        casesSaved = casesError.isEmpty();
    } else {
        casesSaved = CaseStore::write(cases, u"cases.json"_s, &casesError);
    }
    if (!tasksError.isEmpty() || !casesSaved) {
        // The restored lists the stores hold stay, told as unsaved and written by the next save or the quit;
        // the backup just made holds what was there before.
        const QString message =
            L(u"restore.unsaved"_s) + u'\n' + (tasksError.isEmpty() ? casesError : tasksError);
        Toasts::shared().show(message);
        if (error)
            *error = message;
        return false;
    }
    Toasts::shared().show(
        L(u"restore.ok"_s) + u'\n' +
        L(u"restore.counts"_s).arg(Numerals::number(caseCount), Numerals::number(taskCount)));
    if (error)
        error->clear();
    return true;
}

QByteArray TaskStore::csvData() const
{
    CsvWriter csv(CsvWriter::Quoting::whenNeeded);
    csv.addLine(L(u"csv.head"_s));
    for (const MatrixTask &t : m_tasks) {
        csv.addRow({L(Quadrants::titleKey(t.quadrant)), t.title, L(t.done ? u"yes"_s : u"no"_s),
                    t.due ? QString::fromLatin1(IsoDate::format(*t.due)) : QString(), t.notes});
    }
    return csv.data();
}

bool TaskStore::exportCSV(const QString &path, QString *error) const
{
    return FileStore::writeAtomically(path, csvData(), error);
}
