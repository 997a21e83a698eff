/*
 * Reads a binary property list straight from its buffer. load() takes the field widths and the
 * table's position from the trailer at the end; each lookup then goes from an object reference
 * through the offset table to a marker byte and the payload behind it. load() must have returned
 * true first, because the later bounds checks rest on the fields it sets. dictionary() resolves
 * its keys but leaves values as references, which the caller hands back to string(), data() or
 * dictionary().
 */
#include "BinaryPlist.h"

namespace {
constexpr qint64 trailerSize = 32;
}

bool BinaryPlist::looksLikeBinaryPlist(QByteArrayView head)
{
    return head.startsWith("bplist00");
}

std::optional<quint64> BinaryPlist::readUInt(qint64 at, int size) const
{
    // Subtracting `size` from the buffer's length, instead of adding it to `at`, cannot overflow;
    // in a buffer shorter than `size` the bound turns negative and no position passes.
    if (size < 1 || size > 8 || at < 0 || at > m_bytes.size() - size)
        return std::nullopt;
    quint64 value = 0;
    // Big-endian: the bytes 01 02 give 0x0102, which is 258.
    for (int i = 0; i < size; ++i)
        value = (value << 8) | static_cast<unsigned char>(m_bytes[at + i]);
    return value;
}

bool BinaryPlist::load(const QByteArray &bytes)
{
    m_bytes = bytes;
    if (!looksLikeBinaryPlist(bytes) || bytes.size() < 8 + trailerSize)
        return false;
    const qint64 trailer = bytes.size() - trailerSize;
    m_offsetSize = static_cast<unsigned char>(bytes[trailer + 6]);
    m_refSize = static_cast<unsigned char>(bytes[trailer + 7]);
    const auto count = readUInt(trailer + 8, 8);
    const auto root = readUInt(trailer + 16, 8);
    const auto table = readUInt(trailer + 24, 8);
    if (!count || !root || !table || m_offsetSize < 1 || m_offsetSize > 8 || m_refSize < 1 || m_refSize > 8)
        return false;
    // The whole offset table must fit before the trailer. Dividing avoids an overflowing product:
    // 100 bytes with 2-byte offsets have room for 50 objects. `table` is compared with the trailer
    // first, so the subtraction cannot wrap, and the casts below lose nothing.
    if (*count == 0 || *count > quint64(bytes.size()) || *root >= *count || *table >= quint64(trailer) ||
        (quint64(trailer) - *table) / quint64(m_offsetSize) < *count)
        return false;
    m_objectCount = qint64(*count);
    m_root = qint64(*root);
    m_offsetTable = qint64(*table);
    return true;
}

std::optional<qint64> BinaryPlist::offsetOf(qint64 ref) const
{
    if (ref < 0 || ref >= m_objectCount)
        return std::nullopt;
    const auto offset = readUInt(m_offsetTable + ref * m_offsetSize, m_offsetSize);
    // Objects lie between the 8-byte signature and the offset table; this bound is also what lets
    // header() read the marker byte unchecked.
    if (!offset || *offset < 8 || *offset >= quint64(m_offsetTable))
        return std::nullopt;
    return qint64(*offset);
}

std::optional<BinaryPlist::Header> BinaryPlist::header(qint64 ref) const
{
    const auto offset = offsetOf(ref);
    if (!offset)
        return std::nullopt;
    const auto marker = static_cast<unsigned char>(m_bytes[*offset]);
    Header h;
    h.type = marker >> 4;
    h.length = marker & 0x0F;
    h.start = *offset + 1;
    // For types 0 to 3 a low half of 0xF is no sign of a separate length. Otherwise, the bytes 5F
    // 10 14 mean type 5 with a one-byte integer holding the length 20, and the payload starts at
    // the fourth byte.
    if (h.length == 0x0F && h.type != 0x0 && h.type != 0x1 && h.type != 0x2 && h.type != 0x3) {
        // The length does not fit the marker: an integer object follows with it.
        if (h.start >= m_bytes.size())
            return std::nullopt;
        const auto intMarker = static_cast<unsigned char>(m_bytes[h.start]);
        if ((intMarker >> 4) != 0x1 || (intMarker & 0x0F) > 3)
            return std::nullopt;
        const int size = 1 << (intMarker & 0x0F);
        const auto length = readUInt(h.start + 1, size);
        if (!length || *length > quint64(m_bytes.size()))
            return std::nullopt;
        h.length = qint64(*length);
        h.start += 1 + size;
    }
    return h;
}

std::optional<QHash<QString, qint64>> BinaryPlist::dictionary(qint64 ref) const
{
    const auto h = header(ref);
    if (!h || h->type != 0xD || h->length > (m_bytes.size() - h->start) / (2 * m_refSize))
        return std::nullopt;
    QHash<QString, qint64> out;
    // All key references come first, then all value references: with three pairs and 1-byte
    // references, keys are at 0 to 2 and values at 3 to 5. A key that is no string is skipped, and
    // a repeated key keeps its last value.
    for (qint64 i = 0; i < h->length; ++i) {
        const auto keyRef = readUInt(h->start + i * m_refSize, m_refSize);
        const auto valueRef = readUInt(h->start + (h->length + i) * m_refSize, m_refSize);
        if (!keyRef || !valueRef)
            return std::nullopt;
        const auto key = string(qint64(*keyRef));
        if (key)
            out.insert(*key, qint64(*valueRef));
    }
    return out;
}

std::optional<QString> BinaryPlist::string(qint64 ref) const
{
    const auto h = header(ref);
    if (!h)
        return std::nullopt;
    const qint64 available = m_bytes.size() - h->start;
    if (h->type == 0x5) {
        if (h->length > available)
            return std::nullopt;
        return QString::fromLatin1(m_bytes.constData() + h->start, h->length);
    }
    // The length counts UTF-16 units, not bytes, hence the halved bound; the units are stored
    // big-endian.
    if (h->type == 0x6) {
        if (h->length > available / 2)
            return std::nullopt;
        QString s(h->length, Qt::Uninitialized);
        for (qint64 i = 0; i < h->length; ++i) {
            const auto hi = static_cast<unsigned char>(m_bytes[h->start + 2 * i]);
            const auto lo = static_cast<unsigned char>(m_bytes[h->start + 2 * i + 1]);
            s[i] = QChar(char16_t((hi << 8) | lo));
        }
        return s;
    }
    return std::nullopt;
}

std::optional<QByteArray> BinaryPlist::data(qint64 ref) const
{
    const auto h = header(ref);
    if (!h || h->type != 0x4 || h->length > m_bytes.size() - h->start)
        return std::nullopt;
    return m_bytes.mid(h->start, h->length);
}
