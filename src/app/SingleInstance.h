#pragma once

#include <QLocalServer>
#include <QObject>
#include <QStringList>
#include <optional>

// One running application per user and data folder: two processes would race on the same files. The first
// launch serves a socket in the system's abstract namespace, named after the user and the data folder's real
// place (symbolic links resolved), so every launch finds it whatever way it takes to the folder and whatever
// its runtime folder holds; nothing is made on disk, and the name goes with the process, a crash included.
// The name taken decides who is first; a later launch hands its arguments to the first and ends. Both ends
// check that the other runs as the same user.
class SingleInstance : public QObject
{
    Q_OBJECT
public:
    // Longest message a later launch may send; anything longer is dropped.
    static constexpr qint64 maxMessageBytes = 256 * 1024;
    // A launch that connects and says nothing is let go after this (a Deadline).
    static constexpr int quietMs = 5000;

    explicit SingleInstance(QString name = defaultName(), QObject *parent = nullptr);
    ~SingleInstance() override;

    // The name for the data folder `folder` (default: the storage root).
    static QString defaultName();
    static QString nameFor(const QString &folder);
    QString name() const { return m_name; }

    // True when a running instance of this user took the arguments; this process should then end. Keeps
    // trying to reach one for `waitMs`.
    bool handOff(const QStringList &arguments, int waitMs = 0);
    // Starts serving later launches. False only when a running instance of this user serves the name already;
    // when the name cannot be had otherwise (taken by another user, or refused by the system) the application
    // runs unguarded, and says so on its error output.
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
    // Whether a running instance of this user serves the name now.
    bool ownInstanceServes();

    QString m_name;
    QLocalServer m_server;
};
