/*
 * Collects semicolon-separated lines in m_text and hands them out as UTF-8 bytes, either to the
 * caller or to FileStore for writing.
 */
#include "CsvWriter.h"

#include "FileStore.h"

CsvWriter::CsvWriter(Quoting quoting) : m_quoting(quoting) {}

void CsvWriter::addLine(const QString &line)
{
    m_text += line + u'\n';
}

void CsvWriter::addRow(const QStringList &cells)
{
    for (qsizetype i = 0; i < cells.size(); ++i) {
        if (i > 0)
            m_text += u';';
        m_text += cell(cells.at(i), m_quoting);
    }
    m_text += u'\n';
}

QByteArray CsvWriter::data() const
{
    return QByteArrayLiteral("\xEF\xBB\xBF") + m_text.toUtf8();
}

bool CsvWriter::writeAtomically(const QString &path, QString *error) const
{
    return FileStore::writeAtomically(path, data(), error);
}

QString CsvWriter::cell(const QString &text, Quoting quoting)
{
    QString value = text;
    // The apostrophe goes in before the text is quoted, so it ends up inside the quotes: =A;"x"
    // becomes "'=A;""x""". A negative number such as -5 gets one too.
    if (!value.isEmpty()) {
        const QChar first = value.front();
        if (first == u'=' || first == u'+' || first == u'-' || first == u'@' || first == u'\t' ||
            first == u'\r')
            value.prepend(u'\'');
    }
    const bool needed =
        value.contains(u';') || value.contains(u'"') || value.contains(u'\n') || value.contains(u'\r');
    if (quoting == Quoting::whenNeeded && !needed)
        return value;
    // Inner quotes are doubled before the outer pair is added; the other way round the outer pair
    // would be doubled as well.
    value.replace(u'"', QStringLiteral("\"\""));
    return u'"' + value + u'"';
}
