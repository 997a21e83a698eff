#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <optional>

// Just enough of the binary property-list format to walk dictionaries and take strings and data out, checked
// against the buffer at every step so a damaged file only ever yields "nothing".
class BinaryPlist
{
public:
    static bool looksLikeBinaryPlist(QByteArrayView head);

    bool load(const QByteArray &bytes);
    qint64 root() const { return m_root; }

    // Key -> object reference of the dictionary at `ref`.
    std::optional<QHash<QString, qint64>> dictionary(qint64 ref) const;
    std::optional<QString> string(qint64 ref) const;
    std::optional<QByteArray> data(qint64 ref) const;

private:
    struct Header
    {
        int type = 0;
        qint64 length = 0;
        qint64 start = 0; // first byte after the marker and its length
    };
    std::optional<qint64> offsetOf(qint64 ref) const;
    std::optional<Header> header(qint64 ref) const;
    std::optional<quint64> readUInt(qint64 at, int size) const;

    QByteArray m_bytes;
    int m_offsetSize = 0;
    int m_refSize = 0;
    qint64 m_objectCount = 0;
    qint64 m_root = 0;
    qint64 m_offsetTable = 0;
};
