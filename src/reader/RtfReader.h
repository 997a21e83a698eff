#pragma once

#include "ActResult.h"

#include <QByteArray>

// Plain text out of RTF: groups, control words, "\'hh" bytes in the code page of the current font or of the
// document, "\uN" with its fallback characters skipped. Tables, headers, pictures and other destinations that
// hold no body text are left out.
class RtfReader
{
public:
    static bool looksLikeRtf(QByteArrayView bytes);
    static ActResult read(const QByteArray &bytes);
};
