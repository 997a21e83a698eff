/*
 * Lets one process per user and data folder own a local socket name, and passes a later process's
 * arguments to it. listen takes the name, handOff is the sending side and accept the receiving
 * side, which ends in argumentsReceived. A message is a single line of JSON, written by encode and
 * read by decode. Both sides check with sameUser who is at the other end before any arguments are
 * sent or read.
 */
#include "SingleInstance.h"

#include "AppPaths.h"
#include "Deadline.h"
#include "WaitLimit.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLocalSocket>

#include <cstdio>

#include <sys/socket.h>
#include <unistd.h>

using namespace Qt::Literals::StringLiterals;

namespace {
const QByteArray kAck = "ok\n";

// Whether the process at the other end of a connected local socket runs as this user.
bool sameUser(qintptr descriptor)
{
    // The kernel fills in these credentials, so the answer does not depend on anything the peer
    // says. An invalid descriptor or a failed query counts as another user.
    ucred peer{};
    socklen_t size = sizeof peer;
    return descriptor >= 0 && ::getsockopt(int(descriptor), SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 &&
           peer.uid == ::getuid();
}
} // namespace

SingleInstance::SingleInstance(QString name, QObject *parent) : QObject(parent), m_name(std::move(name))
{
    // Abstract names live in the kernel and vanish with their socket, so a crashed process leaves
    // no stale file behind to block the next start.
    m_server.setSocketOptions(QLocalServer::AbstractNamespaceOption);
    m_server.setMaxPendingConnections(8);
    connect(&m_server, &QLocalServer::newConnection, this, &SingleInstance::accept);
}

SingleInstance::~SingleInstance() = default;

QString SingleInstance::defaultName()
{
    return nameFor(AppPaths::container());
}

QString SingleInstance::nameFor(const QString &folder)
{
    // Resolves symbolic links, so different paths to one folder give the same name. The result is
    // empty for a folder that does not exist, hence the fallback to the cleaned absolute path.
    QString real = QFileInfo(folder).canonicalFilePath();
    if (real.isEmpty())
        real = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
    // Hashing keeps the name short however long the path is: for user 1000 it comes to 8 + 4 + 1 +
    // 32 = 45 characters.
    const QByteArray key =
        QCryptographicHash::hash(QFile::encodeName(real), QCryptographicHash::Sha256).toHex().left(32);
    return u"velmora-"_s + QString::number(getuid()) + u'-' + QString::fromLatin1(key);
}

// JSON escapes line breaks inside strings, so the final newline is the only one and marks the end
// of the message.
QByteArray SingleInstance::encode(const QStringList &arguments)
{
    return QJsonDocument(QJsonArray::fromStringList(arguments)).toJson(QJsonDocument::Compact) + '\n';
}

// All or nothing: one element that is not a string rejects the whole line. An empty array is valid
// and gives an empty list, which differs from nullopt.
std::optional<QStringList> SingleInstance::decode(const QByteArray &line)
{
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(line.trimmed(), &error);
    if (error.error != QJsonParseError::NoError || !doc.isArray())
        return std::nullopt;
    QStringList out;
    for (const QJsonValue &v : doc.array()) {
        if (!v.isString())
            return std::nullopt;
        out.append(v.toString());
    }
    return out;
}

bool SingleInstance::handOff(const QStringList &arguments, int waitMs)
{
    constexpr int stepMs = 1000;
    WaitLimit limit(waitMs);
    QLocalSocket socket;
    socket.setSocketOptions(QLocalSocket::AbstractNamespaceOption);
    for (;;) {
        socket.connectToServer(m_name);
        if (socket.waitForConnected(stepMs))
            break;
        // Checked only after a failed attempt, so even a wait of zero tries to connect once.
        if (limit.hasPassed())
            return false;
        limit.pause(100);
    }
    if (!sameUser(socket.socketDescriptor()))
        return false; // our arguments go to nobody else
    const QByteArray message = encode(arguments);
    if (message.size() > maxMessageBytes)
        return true; // a running instance is there; it would drop this anyway
    socket.write(message);
    if (!socket.waitForBytesWritten(stepMs * 3))
        return false;
    // The answer only confirms; a busy instance that is slow to answer has the message all the same.
    socket.waitForReadyRead(stepMs * 3);
    socket.disconnectFromServer();
    return true;
}

// True means that the caller may carry on, not that the name is held. False needs both a name in
// use and a process of this user answering on it; any other failure only prints a warning.
bool SingleInstance::listen()
{
    if (m_server.isListening())
        return true;
    // Taking the name is what decides who is first: the system gives it to one process only.
    if (m_server.listen(m_name))
        return true;
    if (m_server.serverError() == QAbstractSocket::AddressInUseError && ownInstanceServes())
        return false;
    std::fprintf(stderr,
                 "Velmora: no guard against a second copy on this data folder (%s); running without.\n",
                 qPrintable(m_server.errorString()));
    return true;
}

bool SingleInstance::ownInstanceServes()
{
    QLocalSocket probe;
    probe.setSocketOptions(QLocalSocket::AbstractNamespaceOption);
    probe.connectToServer(m_name);
    return probe.waitForConnected(1000) && sameUser(probe.socketDescriptor());
}

void SingleInstance::accept()
{
    // One newConnection signal may stand for several waiting connections, so the queue is emptied
    // each time.
    while (QLocalSocket *socket = m_server.nextPendingConnection()) {
        // Connected before the user check, so that a refused socket is deleted as well.
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        if (!sameUser(socket->socketDescriptor())) {
            socket->abort(); // the abstract namespace is open to every user: only ours may ask
            continue;
        }
        // A child of the socket, so the timer goes when the socket does.
        auto *quiet = new Deadline(quietMs, socket);
        connect(quiet, &Deadline::timeout, socket, [socket] { socket->abort(); });
        quiet->start();
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            // The size is tested before looking for a full line; otherwise input without a newline
            // could pile up unchecked.
            if (socket->bytesAvailable() > maxMessageBytes) {
                socket->abort();
                return;
            }
            // A message can arrive in pieces. The rest brings another readyRead.
            if (!socket->canReadLine())
                return;
            const std::optional<QStringList> arguments = decode(socket->readLine(maxMessageBytes));
            if (!arguments) {
                socket->abort();
                return;
            }
            // The answer is sent and the connection closed before the signal, so the sender does
            // not wait for whatever the receivers do.
            socket->write(kAck);
            socket->flush();
            socket->disconnectFromServer();
            Q_EMIT argumentsReceived(*arguments);
        });
    }
}
