#pragma once

#include "ActResult.h"

#include <QByteArrayView>
#include <QString>

// Word 97-2003 documents, read by the catdoc tool: run directly with an argument list (no shell), under a
// time limit and an output cap, and only on files that are compound documents at all.
class DocReader
{
public:
    static constexpr int timeLimitMs = 30000;
    static constexpr qint64 outputLimit = 64 * 1024 * 1024;

    static bool looksLikeCompoundFile(QByteArrayView head);
    static bool available();
    static ActResult read(const QString &path);
};
