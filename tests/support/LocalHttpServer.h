#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QPair>
#include <QSet>
#include <QTcpServer>
#include <QUrl>

// A small plain-HTTP/1.1 server for links, downloads and redirects: one canned answer per path (compared
// percent-decoded), anything else 404; a silent path is accepted and never answered. Every request's head
// and path are kept for inspection. Listen on QHostAddress::LocalHost.
class LocalHttpServer : public QTcpServer
{
public:
    struct Answer
    {
        int status = 200;
        QByteArray body;
        QByteArray contentType; // none sent when empty
        QList<QPair<QByteArray, QByteArray>> headers;
        bool noLength = false; // no Content-Length: the body ends when the connection closes
    };
    QHash<QByteArray, Answer> answers;
    QSet<QByteArray> silent;
    QList<QByteArray> requests; // the heads, as received
    QList<QByteArray> paths;    // the paths asked for, as written

    QUrl url(const QByteArray &path) const;
    // Forgets the answers, the silent paths and what was asked.
    void clear();

protected:
    void incomingConnection(qintptr descriptor) override;

private:
    void answer(QTcpSocket *socket, const QByteArray &head);
};
