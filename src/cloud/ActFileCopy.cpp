/*
 * Maps stored names to paths in the act folder and reads, writes, copies and removes the files
 * there. pathOf() joins without checking, so the functions that touch the disk test the name with
 * PlainFileName first; duplicate() gets that test through exists().
 */
#include "ActFileCopy.h"

#include "AppPaths.h"
#include "PlainFileName.h"
#include "UuidText.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QUuid>

namespace ActFileCopy {

namespace {

QString pathOf(const QString &name)
{
    return AppPaths::acts() + u'/' + name;
}

} // namespace

QString extension(const QString &stored)
{
    // "act.tar.gz" gives "gz"; ".pdf" and "act." both give an empty text.
    const qsizetype dot = stored.lastIndexOf(u'.');
    if (dot <= 0) // none, or a hidden file's leading dot
        return {};
    return stored.mid(dot + 1);
}

QString freshName(const QString &stored)
{
    const QString ext = extension(stored);
    const QString id = UuidText::toString(QUuid::createUuid());
    return ext.isEmpty() ? id : id + u'.' + ext;
}

bool exists(const QString &stored)
{
    return PlainFileName::isPlain(stored) && QFileInfo(pathOf(stored)).isFile();
}

bool write(const QString &stored, const QByteArray &bytes)
{
    if (!PlainFileName::isPlain(stored))
        return false;
    QSaveFile out(pathOf(stored));
    if (!out.open(QIODevice::WriteOnly))
        return false;
    // The bytes go to a temporary file until commit(), so after a short write an older file of
    // that name is still whole.
    if (out.write(bytes) != bytes.size()) {
        out.cancelWriting();
        return false;
    }
    return out.commit();
}

std::optional<QString> duplicate(const QString &stored)
{
    if (!exists(stored))
        return std::nullopt;
    const QString fresh = freshName(stored);
    // QFile::copy writes a temporary file and renames it, so a failed copy leaves no half file behind.
    if (!QFile::copy(pathOf(stored), pathOf(fresh)))
        return std::nullopt;
    return fresh;
}

void discard(const QStringList &names)
{
    // Names that are not plain are skipped, and a file that cannot be removed does not stop the
    // rest.
    for (const QString &name : names)
        if (PlainFileName::isPlain(name))
            QFile::remove(pathOf(name));
}

} // namespace ActFileCopy
