#pragma once

#include "CourtCase.h"
#include "FileStore.h"
#include "PreparedCases.h"

#include <QList>
#include <QString>
#include <memory>
#include <optional>

// A case file read and decoded the way a store opens it, on whichever thread reads it: the store's own
// background decode or the read ahead of it (CaseReadAhead).
struct CaseFileRead
{
    FileStore::ReadState state = FileStore::ReadState::missing;
    // None when the file could not be decoded (or read).
    std::optional<QList<CourtCase>> cases;
    // What the store's preparer worked out from the cases, if it ran.
    std::shared_ptr<const PreparedCases> prepared;

    // Reads and decodes the file at `path`.
    static CaseFileRead of(const QString &path);
    // A decode at start-up runs beside the making of the window: the window goes first when the cores are
    // busy. The threads the calling one starts inherit its niceness.
    static void yieldToInterface();
};
