#pragma once

#include "ActResult.h"

#include <QByteArrayView>
#include <QString>

// Word, OpenDocument, RTF, RTFD, web archives and files of unknown kind. The content decides which reader
// runs (court sites often send RTF or HTML named ".doc"); the extension only decides what else is accepted.
// A document whose text is only white space has no text.
class DocumentImporter
{
public:
    static ActResult import(const QString &path, const QString &extension);

    static bool looksLikeZip(QByteArrayView head);
    static bool looksLikeHtml(QByteArrayView head);
};
