/*
 * Hands the file to a short Python script and takes the parsed table back as JSON over standard
 * output, so that cells with separators, quotes or line breaks inside them arrive whole.
 */
#pragma once

// Reads a CSV file the way a spreadsheet-minded program would: Python's csv module with ";". Header only.
#include "TestMain.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>

namespace CsvReadBack {

inline QList<QStringList> rows(const QString &path, bool *ok)
{
    using namespace Qt::Literals::StringLiterals;
    *ok = false;
    // /usr/bin is searched before PATH, so another interpreter is used only when none is found
    // there.
    QString python = QStandardPaths::findExecutable(u"python3"_s, {u"/usr/bin"_s});
    if (python.isEmpty())
        python = QStandardPaths::findExecutable(u"python3"_s);
    if (python.isEmpty())
        return {};
    QProcess p;
    p.start(python, {u"-c"_s, uR"(import csv, json, sys
with open(sys.argv[1], newline='', encoding='utf-8-sig') as f:
    json.dump(list(csv.reader(f, delimiter=';')), sys.stdout)
)"_s,
                     path});
    // A file Python cannot open or decode ends it with a non-zero code. *ok is still false then,
    // which tells this empty list from that of an empty file.
    if (!p.waitForFinished(TestMain::hangGuardMs) || p.exitCode() != 0)
        return {};
    QList<QStringList> rows;
    for (const QJsonValue &row : QJsonDocument::fromJson(p.readAllStandardOutput()).array()) {
        QStringList cells;
        for (const QJsonValue &c : row.toArray())
            cells.append(c.toString());
        rows.append(cells);
    }
    *ok = true;
    return rows;
}

} // namespace CsvReadBack
