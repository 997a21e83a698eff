#pragma once

#include "CourtCase.h"
#include "MatrixTask.h"

#include <QByteArray>
#include <QList>
#include <optional>

// A backup: the tasks of one store and the local database's cases. All three members are required on reading;
// any integer version is accepted and none is acted on.
struct BackupBundle
{
    static constexpr qint64 currentVersion = 2;

    qint64 version = currentVersion;
    QList<MatrixTask> tasks;
    QList<CourtCase> cases;

    QByteArray encode() const; // pretty-printed, through the record coder
    static std::optional<BackupBundle> decode(const QByteArray &json, QString *error = nullptr);
};
