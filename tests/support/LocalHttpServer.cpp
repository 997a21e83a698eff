/*
 * Answers HTTP requests from the event loop of the thread it lives in: incomingConnection()
 * collects bytes up to the blank line that ends a request's head, and answer() records the head,
 * looks up its path and writes one response. A test in the same thread must keep events running
 * while it waits, or nothing is answered.
 */
#include "LocalHttpServer.h"

#include <QTcpSocket>
#include <algorithm>
#include <memory>

QUrl LocalHttpServer::url(const QByteArray &path) const
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(serverPort()) + QString::fromLatin1(path));
}

void LocalHttpServer::clear()
{
    answers.clear();
    silent.clear();
    requests.clear();
    paths.clear();
}

void LocalHttpServer::incomingConnection(qintptr descriptor)
{
    auto *socket = new QTcpSocket(this);
    socket->setSocketDescriptor(descriptor);
    // Shared with the lambda and kept per connection, since a head may arrive in several reads.
    auto buffer = std::make_shared<QByteArray>();
    connect(socket, &QTcpSocket::readyRead, socket, [this, socket, buffer] {
        *buffer += socket->readAll();
        const qsizetype end = buffer->indexOf("\r\n\r\n");
        if (end < 0)
            return;
        const QByteArray head = buffer->left(end);
        buffer->clear();
        answer(socket, head);
    });
    connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
}

void LocalHttpServer::answer(QTcpSocket *socket, const QByteArray &head)
{
    requests.append(head);
    // "GET /a%20b HTTP/1.1" gives "/a%20b"; a head without a space gives an empty path.
    const QByteArray asked = head.split(' ').value(1);
    paths.append(asked);
    const QByteArray path = QByteArray::fromPercentEncoding(asked);
    const auto is = [&path](const QByteArray &key) { return QByteArray::fromPercentEncoding(key) == path; };
    // The request is already recorded here, so a silent path still shows up in paths.
    if (std::any_of(silent.cbegin(), silent.cend(), is))
        return;
    Answer a{404, "missing", "text/plain", {}, false};
    for (auto it = answers.cbegin(); it != answers.cend(); ++it)
        if (is(it.key()))
            a = it.value();
    QByteArray out = "HTTP/1.1 " + QByteArray::number(a.status) + " X\r\n";
    if (!a.noLength)
        out += "Content-Length: " + QByteArray::number(a.body.size()) + "\r\n";
    if (!a.contentType.isEmpty())
        out += "Content-Type: " + a.contentType + "\r\n";
    out += "Connection: close\r\n";
    for (const auto &[name, value] : std::as_const(a.headers))
        out += name + ": " + value + "\r\n";
    out += "\r\n" + a.body;
    socket->write(out);
    // Closes once the written bytes are out; for an answer without a length this marks the body's
    // end.
    socket->disconnectFromHost();
}
