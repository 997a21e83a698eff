/*
 * Loads a file whole, up to a size limit, or just its first bytes; failures to open become an
 * error value in the first case and an empty array in the second.
 */
#include "FileBytes.h"

#include <QFile>

namespace FileBytes {

std::variant<QByteArray, ActReaderError> read(const QString &path, qint64 limit)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return ActReaderError::platform(file.errorString());
    if (file.size() > limit)
        return ActReaderError::unreadable();
    // One byte past the limit is requested, so a file that outgrew the size checked above is still
    // refused.
    QByteArray bytes = file.read(limit + 1);
    if (file.error() != QFileDevice::NoError)
        return ActReaderError::platform(file.errorString());
    if (bytes.size() > limit)
        return ActReaderError::unreadable();
    return bytes;
}

QByteArray head(const QString &path, qint64 length)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.read(length);
}

} // namespace FileBytes
