#pragma once

#include "CourtCase.h"
#include "JsonReader.h"
#include "JsonWriter.h"
#include "MatrixTask.h"

#include <QByteArray>
#include <QList>
#include <optional>

// The one coder of case and task records: every case file, task file, backup and record exchanged with the
// server goes through it. Dates are whole-second UTC ("…Z"), UUIDs upper-case; one record that fails to
// decode fails the whole document.
class RecordCoder
{
public:
    using Style = JsonWriter::Style;

    static QByteArray encodeCases(const QList<CourtCase> &cases, Style style = Style::Pretty);
    static QByteArray encodeCase(const CourtCase &c, Style style = Style::Pretty);
    static QByteArray encodeTasks(const QList<MatrixTask> &tasks, Style style = Style::Pretty);
    static QByteArray encodeTask(const MatrixTask &t, Style style = Style::Pretty);

    static std::optional<QList<CourtCase>> decodeCases(const QByteArray &json, QString *error = nullptr);
    // The same for bytes that stay put meanwhile; with room after them (see CaseListReader) they are read in
    // place.
    static std::optional<QList<CourtCase>> decodeCases(const char *bytes, size_t size, size_t capacity,
                                                       QString *error = nullptr);
    static std::optional<CourtCase> decodeCase(const QByteArray &json, QString *error = nullptr);
    static std::optional<QList<MatrixTask>> decodeTasks(const QByteArray &json, QString *error = nullptr);
    static std::optional<MatrixTask> decodeTask(const QByteArray &json, QString *error = nullptr);

    // Building blocks for documents that hold records (backups, server bodies).
    static void write(JsonWriter &w, const CourtCase &c);
    static void write(JsonWriter &w, const Hearing &h);
    static void write(JsonWriter &w, const CaseAttachment &a);
    static void write(JsonWriter &w, const MatrixTask &t);
    static void writeCases(JsonWriter &w, const QList<CourtCase> &cases);
    static void writeTasks(JsonWriter &w, const QList<MatrixTask> &tasks);

    static CourtCase readCase(JsonReader &r, const QJsonObject &o);
    static Hearing readHearing(JsonReader &r, const QJsonObject &o);
    static CaseAttachment readAttachment(JsonReader &r, const QJsonObject &o);
    static MatrixTask readTask(JsonReader &r, const QJsonObject &o);
    static QList<CourtCase> readCases(JsonReader &r, const QJsonValue &array);
    static QList<MatrixTask> readTasks(JsonReader &r, const QJsonValue &array);

    // Parses JSON text; a syntax error is reported through the reader.
    static QJsonValue parse(JsonReader &r, const QByteArray &json);
};
