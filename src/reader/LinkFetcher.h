#pragma once

#include "ActResult.h"

#include <QByteArray>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <chrono>
#include <qcoro/qcorotask.h>

class QNetworkAccessManager;

struct FetchOptions
{
    // Without a byte arriving for this long the download is given up.
    std::chrono::milliseconds timeout{40000};
    // A court act is never this large; anything larger is refused before it fills the memory.
    qint64 maxBytes = 100 * 1024 * 1024;
    // The download is given up when this object goes: the reading it served has run out of time.
    QPointer<QObject> stop;
};

// Downloads a linked court act. A document (PDF, Word, OpenDocument, RTF) is saved in the given folder under
// a new name and read from there; a web page is stripped to its text and not saved.
class LinkFetcher
{
public:
    static QCoro::Task<ActResult> fetch(QUrl link, QString folder, FetchOptions options = {});

    // The extension a payload is saved under, judged by its first bytes (and, for a ZIP archive, by what it
    // holds); empty for anything that is taken as a web page.
    static QString documentExtension(const QByteArray &body);
    // "<seconds>_<name>.<extension>", the name taken from the link's last path segment (its host when the
    // path is empty), cut to 60 characters and made safe as a file name.
    static QString fileNameFor(const QUrl &link, const QString &extension, qint64 seconds);
    // Writes `bytes` as a new file in `folder`: under `name`, or with "-2", "-3", ... before the extension
    // when that name is taken. An existing file is never replaced.
    static std::variant<QString, ActReaderError> saveNew(const QString &folder, const QString &name,
                                                         const QByteArray &bytes);
    // The charset parameter of a Content-Type header value.
    static QString charsetOf(const QString &contentType);

    // The manager of the calling thread, kept for the life of that thread so cookies carry over.
    static QNetworkAccessManager *manager();
};
