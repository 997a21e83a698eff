#pragma once

#include <QLocalServer>
#include <QLockFile>
#include <QObject>
#include <QStringList>
#include <optional>

// One running application per user and storage folder: two processes would race on the same files. The first
// launch holds a lock file and serves a local socket that only its user may open; a later launch hands its
// arguments to it and ends. The names are derived from the storage folder, so runs with another home stay
// apart. A lock left by a process that no longer runs is taken over, and so is its socket.
class SingleInstance : public QObject
{
    Q_OBJECT
public:
    // Longest message a later launch may send; anything longer is dropped.
    static constexpr qint64 maxMessageBytes = 256 * 1024;

    explicit SingleInstance(QString name = defaultName(), QObject *parent = nullptr);
    ~SingleInstance() override;

    static QString defaultName();
    QString name() const { return m_name; }

    // True when a running instance took the arguments; this process should then end. Keeps trying to reach
    // one for `waitMs` (an instance that is starting holds the lock before it serves).
    bool handOff(const QStringList &arguments, int waitMs = 0);
    // Takes the lock and starts serving later launches. False when another running instance holds the lock.
    bool listen();
    bool isListening() const { return m_server.isListening(); }

    // The wire form of a list of arguments, and back (none for a malformed message).
    static QByteArray encode(const QStringList &arguments);
    static std::optional<QStringList> decode(const QByteArray &line);

Q_SIGNALS:
    // A later launch's arguments, its program name first.
    void argumentsReceived(const QStringList &arguments);

private:
    void accept();

    QString m_name;
    QLockFile m_lock;
    QLocalServer m_server;
};
