#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// The ";"-separated text of our spreadsheet exports. Every cell that would mislead a spreadsheet is made
// safe: a ";", quote or line break is kept inside quotes (so it cannot start a false column or row), and a
// cell starting like a formula gets a leading apostrophe (texts come from court web sites). The bytes start
// with a UTF-8 byte-order mark so spreadsheets read Cyrillic and Armenian as such. Lines end with "\n".
class CsvWriter
{
public:
    enum class Quoting
    {
        always,
        whenNeeded
    };

    explicit CsvWriter(Quoting quoting);

    // A header line is written as it stands (its ";" are the separators).
    void addLine(const QString &line);
    void addRow(const QStringList &cells);

    QByteArray data() const;
    bool writeAtomically(const QString &path, QString *error = nullptr) const;

    static QString cell(const QString &text, Quoting quoting);

private:
    Quoting m_quoting;
    QString m_text;
};
