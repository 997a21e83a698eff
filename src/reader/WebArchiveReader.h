#pragma once

#include "ActResult.h"

#include <QByteArray>

// A saved web archive: the page of its main resource, in the encoding the archive recorded for it.
class WebArchiveReader
{
public:
    static ActResult read(const QByteArray &bytes);
};
