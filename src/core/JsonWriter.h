#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QJsonValue>
#include <QStringView>
#include <QUuid>
#include <QVarLengthArray>

// Streams JSON in the order the caller writes it. Pretty output indents by two spaces, one member per line;
// "/" is escaped as "\/" and other non-ASCII text is written as UTF-8.
class JsonWriter
{
public:
    enum class Style
    {
        Pretty,
        Compact
    };
    explicit JsonWriter(Style style = Style::Pretty, qsizetype reserve = 0);

    void beginObject();
    void endObject();
    void beginArray();
    void endArray();
    void key(QLatin1StringView name);
    void key(QStringView name);

    void string(QStringView text);
    void boolean(bool value);
    void integer(qint64 value);
    void number(double value);
    void null();
    void date(const QDateTime &instant); // IsoDate form
    void uuid(const QUuid &id);          // upper-case form
    void value(const QJsonValue &value); // any value; object members in the object's own order

    const QByteArray &data() const { return m_out; }
    QByteArray take();

private:
    void beforeValue();
    void newline();
    void appendEscaped(QStringView text);

    struct Level
    {
        bool object;
        bool empty;
    };
    QByteArray m_out;
    QVarLengthArray<Level, 8> m_stack;
    bool m_pretty;
    bool m_afterKey = false;
};
