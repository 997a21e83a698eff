#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <optional>

// The stores whose last save failed, so that the window can say why until a save works again and the
// application can try once more, and ask, before it quits. Main thread only; stores on other threads (the
// widget host's) do not report here.
class UnsavedChanges : public QObject
{
    Q_OBJECT
public:
    using Retry = std::function<bool()>;
    // Writes what could not be saved to a copy of its own; its path, or nothing with the reason.
    using Keep = std::function<std::optional<QString>(QString *reason)>;

    static UnsavedChanges &shared();

    // `owner` could not write `file` (a name in the storage root) for `reason`; `retry` saves again and tells
    // whether that worked. A later report of the same owner replaces this one.
    // `keep`, when given, is what the quit does with data that still could not be saved.
    void failed(QObject *owner, const QString &file, const QString &reason, Retry retry, Keep keep = {});
    void saved(QObject *owner);

    bool isEmpty() const { return m_entries.isEmpty(); }
    // The newest failure: its file and the system's reason.
    QString file() const;
    QString reason() const;
    // What the window shows: the title, then the file and the reason on a second line.
    QString message() const;
    // Saves every owner again; true when nothing is left unsaved.
    bool retryAll();
    // At the quit, for what is still unsaved: keeps copies where the next start finds them and says on the
    // error output what was kept where, and what was lost. True when no data was left unsaved.
    bool keepAll();

Q_SIGNALS:
    void changed();

private:
    struct Entry
    {
        QPointer<QObject> owner;
        QString file;
        QString reason;
        Retry retry;
        Keep keep;
    };
    void forget(QObject *owner);

    QList<Entry> m_entries;
};
