#pragma once

#include "ActReaderError.h"

#include <QString>
#include <optional>

// The outcome of reading one act: its text, or why there is none. `file` is the saved copy of a downloaded
// document; it stays set when reading that copy failed, since the copy is kept.
struct ActResult
{
    QString text;
    QString file;
    std::optional<ActReaderError> error;

    bool ok() const { return !error.has_value(); }

    static ActResult ofText(const QString &text)
    {
        ActResult r;
        r.text = text;
        return r;
    }
    static ActResult failure(const ActReaderError &error)
    {
        ActResult r;
        r.error = error;
        return r;
    }
};
