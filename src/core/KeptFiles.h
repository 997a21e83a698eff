#pragma once

#include <QObject>
#include <QStringList>

// Damaged store files this process set aside when it loaded them, so that the window can say so as soon as it
// opens, naming the kept copy. Main thread only.
class KeptFiles : public QObject
{
    Q_OBJECT
public:
    static KeptFiles &shared();

    // Sets the damaged `path` aside at once when on the main thread and remembers the copy. False when the
    // file is still in place (another thread, or the move failed): the store then keeps it aside before it
    // writes.
    static bool setAsideNow(const QString &path);

    // The kept copies (whole paths) not yet dismissed, oldest first.
    QStringList paths() const { return m_paths; }
    void add(const QString &path);
    void dismiss(const QString &path);

Q_SIGNALS:
    void changed();

private:
    QStringList m_paths;
};
