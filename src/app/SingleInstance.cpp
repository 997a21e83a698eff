#include "SingleInstance.h"

#include "AppPaths.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QThread>
#include <QTimer>

#include <unistd.h>

using namespace Qt::Literals::StringLiterals;

namespace {
const QByteArray kAck = "ok\n";
// A launch that connects and says nothing is let go after this.
constexpr int kQuietMs = 5000;
} // namespace

SingleInstance::SingleInstance(QString name, QObject *parent)
    : QObject(parent), m_name(std::move(name)), m_lock(m_name + u".lock"_s)
{
    // Held for the whole run: only a lock whose process has gone is stale, however old it is.
    m_lock.setStaleLockTime(0);
    m_server.setSocketOptions(QLocalServer::UserAccessOption);
    m_server.setMaxPendingConnections(8);
    connect(&m_server, &QLocalServer::newConnection, this, &SingleInstance::accept);
}

SingleInstance::~SingleInstance() = default;

QString SingleInstance::defaultName()
{
    const QByteArray folder =
        QCryptographicHash::hash(QFile::encodeName(AppPaths::container()), QCryptographicHash::Sha256)
            .toHex()
            .left(16);
    QString base = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (base.isEmpty())
        base = QDir::tempPath();
    return base + u"/velmora-"_s + QString::number(getuid()) + u'-' + QString::fromLatin1(folder);
}

QByteArray SingleInstance::encode(const QStringList &arguments)
{
    return QJsonDocument(QJsonArray::fromStringList(arguments)).toJson(QJsonDocument::Compact) + '\n';
}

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
    const QDeadlineTimer deadline(waitMs);
    QLocalSocket socket;
    for (;;) {
        socket.connectToServer(m_name);
        if (socket.waitForConnected(stepMs))
            break;
        if (deadline.hasExpired())
            return false;
        QThread::msleep(100);
    }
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

bool SingleInstance::listen()
{
    if (m_server.isListening())
        return true;
    QDir().mkpath(QFileInfo(m_name).absolutePath());
    // The socket alone cannot decide who is first: binding with access options replaces an existing socket
    // file. The lock can: it is held by one running process, and one that died leaves it to the next.
    if (!m_lock.isLocked() && !m_lock.tryLock(0))
        return false;
    QLocalServer::removeServer(m_name); // what a crashed instance left behind
    return m_server.listen(m_name);
}

void SingleInstance::accept()
{
    while (QLocalSocket *socket = m_server.nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        QTimer::singleShot(kQuietMs, socket, [socket] { socket->abort(); });
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            if (socket->bytesAvailable() > maxMessageBytes) {
                socket->abort();
                return;
            }
            if (!socket->canReadLine())
                return;
            const std::optional<QStringList> arguments = decode(socket->readLine(maxMessageBytes));
            if (!arguments) {
                socket->abort();
                return;
            }
            socket->write(kAck);
            socket->flush();
            socket->disconnectFromServer();
            Q_EMIT argumentsReceived(*arguments);
        });
    }
}
