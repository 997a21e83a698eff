/*
 * Appends JSON text straight to one byte buffer, with a stack of open levels to decide on commas
 * and indentation. Each value and key first passes through beforeValue, which writes the
 * separator; a key then sets m_afterKey so that its value follows on the same line. Callers must
 * pair every begin with its end and follow each key with exactly one value, as nothing here checks
 * it. take() comes last and moves the buffer out.
 */
#include "JsonWriter.h"

#include "IsoDate.h"
#include "UuidText.h"

#include <QJsonArray>
#include <QJsonObject>
#include <cmath>

JsonWriter::JsonWriter(Style style, qsizetype reserve) : m_pretty(style == Style::Pretty)
{
    if (reserve > 0)
        m_out.reserve(reserve);
}

QByteArray JsonWriter::take()
{
    // The closing newline is added only once all levels are closed. An empty pretty object thus
    // comes out as "{}" and a newline; compact output gets none.
    if (m_pretty && m_stack.isEmpty() && !m_out.isEmpty() && !m_out.endsWith('\n'))
        m_out.append('\n');
    return std::move(m_out);
}

void JsonWriter::newline()
{
    m_out.append('\n');
    const qsizetype depth = m_stack.size();
    for (qsizetype i = 0; i < depth; ++i)
        m_out.append("  ", 2);
}

void JsonWriter::beforeValue()
{
    // The key already wrote the comma and the indentation for this member, so its value only
    // clears the flag. Without this, a comma would land between key and value.
    if (m_afterKey) {
        m_afterKey = false;
        return;
    }
    if (m_stack.isEmpty())
        return;
    Level &top = m_stack.last();
    // The first entry of a level gets no comma; the flag also tells endObject whether the closing
    // bracket needs its own line.
    if (!top.empty)
        m_out.append(',');
    top.empty = false;
    if (m_pretty)
        newline();
}

void JsonWriter::beginObject()
{
    beforeValue();
    m_out.append('{');
    m_stack.append({true, true});
}

void JsonWriter::endObject()
{
    // Needs an open level. It is removed before newline() so that the brace is indented like the
    // line that opened it, and an empty object stays "{}".
    const bool empty = m_stack.last().empty;
    m_stack.removeLast();
    if (m_pretty && !empty)
        newline();
    m_out.append('}');
}

void JsonWriter::beginArray()
{
    beforeValue();
    m_out.append('[');
    m_stack.append({false, true});
}

void JsonWriter::endArray()
{
    endObject();
    // endObject has just appended "}" as the last byte, so replacing that byte is enough to close
    // an array.
    m_out.back() = ']';
}

void JsonWriter::key(QLatin1StringView name)
{
    beforeValue();
    m_out.append('"');
    // Written as it stands, without escaping: the name must be ASCII or UTF-8 with no quotes,
    // backslashes or control characters. Names that come from data belong in the QStringView
    // overload.
    m_out.append(name.data(), name.size());
    m_out.append(m_pretty ? "\" : " : "\":");
    m_afterKey = true;
}

void JsonWriter::key(QStringView name)
{
    beforeValue();
    m_out.append('"');
    appendEscaped(name);
    m_out.append(m_pretty ? "\" : " : "\":");
    m_afterKey = true;
}

void JsonWriter::string(QStringView text)
{
    beforeValue();
    m_out.append('"');
    appendEscaped(text);
    m_out.append('"');
}

void JsonWriter::boolean(bool value)
{
    beforeValue();
    m_out.append(value ? "true" : "false");
}

void JsonWriter::integer(qint64 value)
{
    beforeValue();
    m_out.append(QByteArray::number(value));
}

void JsonWriter::number(double value)
{
    beforeValue();
    // JSON has no infinity or NaN, so those become null. Whole numbers below 9.0e15 in size are
    // written without exponent or fraction (3.0 as 3, and -0.0 as 0); 17 significant digits let
    // any other double read back unchanged.
    if (!std::isfinite(value))
        m_out.append("null");
    else if (value == std::floor(value) && std::fabs(value) < 9.0e15)
        m_out.append(QByteArray::number(static_cast<qint64>(value)));
    else
        m_out.append(QByteArray::number(value, 'g', 17));
}

void JsonWriter::null()
{
    beforeValue();
    m_out.append("null");
}

void JsonWriter::date(const QDateTime &instant)
{
    beforeValue();
    m_out.append('"');
    IsoDate::appendTo(m_out, instant);
    m_out.append('"');
}

void JsonWriter::uuid(const QUuid &id)
{
    beforeValue();
    m_out.append('"');
    m_out.append(UuidText::format(id));
    m_out.append('"');
}

void JsonWriter::value(const QJsonValue &v)
{
    switch (v.type()) {
    case QJsonValue::Null:
    case QJsonValue::Undefined:
        null();
        break;
    case QJsonValue::Bool:
        boolean(v.toBool());
        break;
    case QJsonValue::Double:
        number(v.toDouble());
        break;
    case QJsonValue::String:
        string(v.toString());
        break;
    case QJsonValue::Array: {
        beginArray();
        const QJsonArray a = v.toArray();
        // Recurses once per nesting level; each nested call does its own comma and indentation
        // through beforeValue.
        for (const QJsonValue &e : a)
            value(e);
        endArray();
        break;
    }
    case QJsonValue::Object: {
        beginObject();
        const QJsonObject o = v.toObject();
        for (auto it = o.begin(); it != o.end(); ++it) {
            // These names are arbitrary text, so they take the escaping overload.
            key(QStringView(it.key()));
            value(it.value());
        }
        endObject();
        break;
    }
    }
}

void JsonWriter::appendEscaped(QStringView text)
{
    static const char hex[] = "0123456789abcdef";
    // Worst case: six bytes per UTF-16 unit ("\u001f"); write through a raw pointer, then trim.
    const qsizetype start = m_out.size();
    // Growing at least twofold keeps a run of short strings from reallocating each time. The size
    // is settled before the raw pointer is taken, since a later reallocation would leave it
    // dangling.
    if (m_out.capacity() < start + text.size() * 6)
        m_out.reserve(std::max(m_out.capacity() * 2, start + text.size() * 6));
    m_out.resize(start + text.size() * 6);
    char *o = m_out.data() + start;
    const char16_t *p = text.utf16();
    const char16_t *end = p + text.size();
    while (p < end) {
        char32_t c = *p++;
        if (c < 0x80) {
            switch (c) {
            case '"':
                *o++ = '\\';
                *o++ = '"';
                break;
            case '\\':
                *o++ = '\\';
                *o++ = '\\';
                break;
            case '/':
                *o++ = '\\';
                *o++ = '/';
                break;
            case '\n':
                *o++ = '\\';
                *o++ = 'n';
                break;
            case '\r':
                *o++ = '\\';
                *o++ = 'r';
                break;
            case '\t':
                *o++ = '\\';
                *o++ = 't';
                break;
            case '\b':
                *o++ = '\\';
                *o++ = 'b';
                break;
            case '\f':
                *o++ = '\\';
                *o++ = 'f';
                break;
            default:
                if (c < 0x20) {
                    *o++ = '\\';
                    *o++ = 'u';
                    *o++ = '0';
                    *o++ = '0';
                    *o++ = hex[c >> 4];
                    *o++ = hex[c & 15];
                } else {
                    *o++ = static_cast<char>(c);
                }
            }
            continue;
        }
        // A high surrogate joins the low one after it, and p < end guards the look ahead: D83D
        // DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600, four bytes below.
        if (c >= 0xD800 && c <= 0xDBFF && p < end && *p >= 0xDC00 && *p <= 0xDFFF)
            c = 0x10000 + ((c - 0xD800) << 10) + (*p++ - 0xDC00);
        else if (c >= 0xD800 && c <= 0xDFFF) {
            // A lone surrogate has no UTF-8 form; escaped, it reads back as it was.
            *o++ = '\\';
            *o++ = 'u';
            for (int shift = 12; shift >= 0; shift -= 4)
                *o++ = hex[(c >> shift) & 15];
            continue;
        }
        // The number of bytes follows the code point: U+00E9 takes two, C3 A9.
        if (c < 0x800) {
            *o++ = static_cast<char>(0xC0 | (c >> 6));
            *o++ = static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            *o++ = static_cast<char>(0xE0 | (c >> 12));
            *o++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            *o++ = static_cast<char>(0x80 | (c & 0x3F));
        } else {
            *o++ = static_cast<char>(0xF0 | (c >> 18));
            *o++ = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            *o++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            *o++ = static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    // Cuts the unused part of the worst-case space; until here the tail holds no valid text.
    m_out.resize(o - m_out.constData());
}
