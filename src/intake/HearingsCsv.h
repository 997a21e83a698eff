#pragma once

#include "CourtCase.h"

#include <QByteArray>
#include <QList>
#include <QString>

// The hearings table for a spreadsheet: ";"-separated, every cell quoted, one row per case (archived ones
// too) with its next hearing, or its last one when none is coming; cases with a coming hearing first, soonest
// first.
class HearingsCsv
{
public:
    static QByteArray data(const QList<CourtCase> &cases);
    // Writes the table atomically; false (with the reason) when the file cannot be written, the old one kept.
    static bool write(const QList<CourtCase> &cases, const QString &path, QString *error = nullptr);
};
