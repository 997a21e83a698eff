#pragma once

#include "ActReaderError.h"

#include <QString>
#include <optional>

// The outcome of reading one act: its text, or why there is none. `file` is the saved copy of a downloaded
// document; it stays set when reading that copy failed, since the copy is kept.
struct ActResult
{
    // No court act comes near this many UTF-16 units; a document that expands past it (repeated-space
    // elements, entities) is unreadable, and every reader stops filling its text there.
    static constexpr qsizetype maxTextLength = 20'000'000;

    QString text;
    QString file;
    std::optional<ActReaderError> error;

    bool ok() const { return !error.has_value(); }

    static ActResult ofText(const QString &text)
    {
        if (text.size() > maxTextLength)
            return failure(ActReaderError::unreadable());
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
