#pragma once

#include "CourtCase.h"
#include "FileStore.h"
#include "MatrixTask.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUuid>
#include <functional>
#include <optional>

// The task list of one workspace, kept in one file of the storage root: "tasks.json" for the local database
// (the process-wide shared() store), a per-profile file otherwise. Every change outside loading stamps the
// new and changed tasks, records tombstones (profile stores only), writes the file at once, asks the widgets
// to reload and calls the change callback.
//
// Other processes write "tasks.json" too (a widget's button): every save first merges in what the file holds
// (TaskMerge), and the shared() store also takes in the file whenever it changes. A failed save is reported
// to UnsavedChanges and tried again with the next change.
//
// The stores make and restore backups and write the tasks CSV (TaskStoreBackups.cpp); they tell how that went
// through the application-wide toast (Toasts).
class FileWriter;
class BusyRetry;
class LocalCaseStore;

class TaskStore : public QObject
{
    Q_OBJECT
public:
    using ChangeCallback = std::function<void()>;

    static const QString defaultFile; // "tasks.json"
    static constexpr int backupsKept = 30;

    // Loads `file`; a store on "tasks.json" then makes the daily backup when one is due.
    explicit TaskStore(const QString &file, QObject *parent = nullptr);

    // The local database's store. Created on first use, on the main thread. Its daily backup is made from the
    // event loop once the local cases are decoded and the window has drawn them, encoded and written on a
    // worker.
    static TaskStore &shared();
    // The eight tasks of a first run, built anew on every call.
    static QList<MatrixTask> sample();

    const QList<MatrixTask> &tasks() const { return m_tasks; }
    void setTasks(QList<MatrixTask> tasks);
    bool isLoading() const { return m_loading; }
    QString file() const { return m_file; }
    QString filePath() const;

    // When tasks vanished from a profile store (whole seconds); the task sync keeps and clears them.
    const QHash<QUuid, QDateTime> &deleted() const { return m_deleted; }
    void setDeleted(QHash<QUuid, QDateTime> deleted) { m_deleted = std::move(deleted); }

    void setOnChange(ChangeCallback callback) { m_onChange = std::move(callback); }

    // Merges in what another process wrote, writes the list (atomically; a failure keeps the old file and is
    // reported) and asks the widgets to reload, always. False when the list could not be written.
    bool save();
    // The reason of the last failed save, or empty when the last save worked.
    QString saveError() const { return m_saveError; }
    // Takes in what another process wrote to the file since this store last read or wrote it.
    void reload();
    // From now on reloads when the file changes (the application's store).
    void follow();
    // For tests: runs inside this store's save() once the file was read again, before the new one is
    // written, so a test can hold a save open.
    void setSaveGate(std::function<void(const QString &path)> gate);
    // Puts the server's list in place: written once; no stamps, tombstones or change callback.
    void replaceQuietly(QList<MatrixTask> tasks);

    // The tasks of a quadrant: open before done, then by due date (undated last), else stored order.
    QList<MatrixTask> items(Quadrant q) const;
    void move(const QUuid &id, Quadrant q);
    void toggle(const QUuid &id);
    void remove(const QUuid &id); // every task with the id; saves even when there is none
    void add(MatrixTask task);
    void clearDone();

    // --- backups, restore and the tasks CSV ---
    static QString backupDir();   // root/"Backups", created on each use
    static QStringList backups(); // the ".json" files there, newest name first
    // The new file's path, or nothing (with the system's reason); raises a toast either way.
    std::optional<QString> makeBackup(QString *reason = nullptr);
    QByteArray bundleData() const; // this store's tasks and the local cases

    // What a file would restore: its tasks, and its cases when it is a bundle (a bare task list keeps the
    // local cases).
    struct Restorable
    {
        QList<MatrixTask> tasks;
        std::optional<QList<CourtCase>> cases;
    };
    // None, with the reason, when the file cannot be read or is neither a bundle nor a task list (`badFile`
    // is set only in the second case).
    static std::optional<Restorable> readRestorable(const QString &path, QString *error = nullptr,
                                                    bool *badFile = nullptr);
    // Replaces the tasks (and, from a bundle, the local cases) after a safety backup, and says how many came
    // back. False, with the reason, when the safety backup could not be written (nothing is changed then), or
    // when the restored tasks or cases could not be saved (the toast then says so, with the system's reason,
    // and no success).
    bool restore(Restorable incoming, QString *error = nullptr);
    // The same for a file. False, with the reason, also when the file cannot be read or is neither a bundle
    // nor a task list (`badFile` is then set).
    bool restore(const QString &path, QString *error = nullptr, bool *badFile = nullptr);
    bool exportCSV(const QString &path, QString *error = nullptr) const;
    QByteArray csvData() const;

    // The local database's store, lent by its owner, that backups are made from and restored into; none (the
    // default) leaves them to "cases.json". The owner outlives the store or takes its store back.
    void setLocalCases(LocalCaseStore *owner) { m_localCases = owner; }
    // The local database's cases: the lent store's on the main thread, else (or without one) "cases.json".
    QList<CourtCase> localCases() const;
    static std::optional<QDateTime> lastBackup();
    // More than a day since the last backup, never backed up, or a last backup in the future (a clock that
    // was once wrong must not stop the daily backups for good).
    static bool backupDue(const std::optional<QDateTime> &last, const QDateTime &now);

Q_SIGNALS:
    void tasksChanged();

protected:
    bool event(QEvent *e) override;

private:
    struct NoBackupCheck
    {
    };
    TaskStore(const QString &file, NoBackupCheck, QObject *parent = nullptr);

    void load();
    void setAsideAtLoad();
    void assign(QList<MatrixTask> tasks);
    void stamp(const QList<MatrixTask> &before);
    void takeInDisk();
    void scheduleReload();
    // Saves again soon after a save found the file held by another process.
    void retryWhenFree();
    void autoBackupIfNeeded();
    void backUpWhenReady();
    void checkDailyBackup();
    // After a backup was written (or not): the toast, the limit and "lastBackup".
    void finishBackup(bool ok, const QString &name, const QString &reason);
    static QString newBackupName();
    static void pruneBackups(int keep);

    QList<MatrixTask> m_tasks;
    bool m_loading = false;
    QString m_file;
    QHash<QUuid, QDateTime> m_deleted;
    ChangeCallback m_onChange;
    // The file was there but could not be read or decoded: keep it aside before the first save.
    bool m_keepAside = false;
    // The list is the sample tasks of a first run: nothing of the user's yet, so nothing to back up.
    bool m_samplesOnly = false;
    // The list as the file held it when this store last read or wrote it, and those bytes.
    QList<MatrixTask> m_base;
    QByteArray m_baseBytes;
    QString m_saveError;
    bool m_following = false;
    bool m_reloadPending = false;
    // The file's stamp when reload() last read it.
    std::optional<FileStore::Stamp> m_readStamp;
    // The daily backup under way on a worker.
    QPointer<FileWriter> m_dailyBackup;
    BusyRetry *m_busyRetry = nullptr;
    LocalCaseStore *m_localCases = nullptr;
    std::function<void(const QString &)> m_saveGate;
};
