#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QMutex>
#include <QString>
#include <QStringList>
#include <array>
#include <atomic>
#include <functional>
#include <optional>

// A settings domain: one JSON object in one file, written atomically on every change and read again whenever
// the file changed on disk, so the application and the widget host see each other's writes at once. Keys are
// kept exactly as given (they may hold URLs, ":" and "|").
//
// Two domains exist: group() is shared with the widget host, app() belongs to the application alone.
class Settings
{
public:
    explicit Settings(QString filePath);

    static Settings &group();
    static Settings &app();

    QString filePath() const { return m_path; }

    QJsonValue value(const QString &key) const;
    bool contains(const QString &key) const;
    QString string(const QString &key, const QString &fallback = {}) const;
    std::optional<double> number(const QString &key) const;
    bool flag(const QString &key, bool fallback = false) const;
    QStringList stringList(const QString &key) const;
    QJsonObject object(const QString &key) const;
    QStringList keys() const;

    // Each returns false when the file could not be written; the value is kept in memory all the same.
    bool setValue(const QString &key, const QJsonValue &value);
    bool remove(const QString &key);
    // Changes several keys with one write of the file, so that another process or a crash sees all of them
    // or none; keys `change` does not touch stay as they are. False when the file could not be written.
    bool edit(const std::function<void(QJsonObject &values)> &change);
    // The system's reason of the last failed write, or empty when the last write worked.
    QString saveError() const;

    // Forgets the cached copy (tests point HOME elsewhere between cases).
    void reload();

    // Whether another process's writes reach this one through a watch on the file's folder, which reads the
    // file again when it changes (SettingsWatch). Each watch says so when it starts and when it ends.
    void setWatched(bool watched) { m_watches.fetch_add(watched ? 1 : -1, std::memory_order_acq_rel); }
    bool isWatched() const { return m_watches.load(std::memory_order_acquire) > 0; }

    // A small value worked out from this domain and asked for on every paint (the theme, the language):
    // `compute` runs again only when the domain may have changed, that is when it is not watched or when
    // this process wrote it or read a change since. `slot` keeps the value between calls.
    int derived(std::atomic<quint64> &slot, int (*compute)()) const;

private:
    void refreshLocked() const;
    bool saveLocked();

    QString m_path;
    mutable QMutex m_mutex;
    mutable QJsonObject m_values;
    // Atomic writes replace the file, so its inode changes with every write, even within one clock tick.
    mutable std::array<qint64, 4> m_stamp{}; // inode, size, mtime seconds, mtime nanoseconds
    mutable bool m_loaded = false;
    QString m_saveError;
    bool m_saveBusy = false; // the last write found the file held by another process
    // Counts the changes of m_values: this process's writes and every new content read from the file.
    mutable std::atomic<quint64> m_generation{1};
    std::atomic<int> m_watches{0};
};
