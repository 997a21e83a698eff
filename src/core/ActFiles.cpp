#include "ActFiles.h"

#include "AppPaths.h"
#include "CaseStore.h"
#include "PlainFileName.h"

#include <QFile>
#include <QFileInfo>
#include <QSet>

namespace ActFiles {

namespace {

// The file's path when `name` may be joined to the act folder and names a file there (never the folder itself
// or one inside it).
QString pathOf(const QString &name)
{
    if (!PlainFileName::isPlain(name))
        return QString();
    const QFileInfo act(AppPaths::acts() + u'/' + name);
    return act.isFile() || act.isSymLink() ? act.filePath() : QString();
}

bool names(const QList<CourtCase> &cases, const QString &name)
{
    for (const CourtCase &c : cases)
        for (const CaseAttachment &a : c.attachments)
            if (a.file == name)
                return true;
    return false;
}

} // namespace

QStringList namedBy(const QList<CourtCase> &cases)
{
    QStringList out;
    QSet<QString> seen;
    for (const CourtCase &c : cases)
        for (const CaseAttachment &a : c.attachments)
            if (a.file && PlainFileName::isPlain(*a.file) && !seen.contains(*a.file)) {
                seen.insert(*a.file);
                out.append(*a.file);
            }
    return out;
}

bool isNamed(const QString &name, const QList<CourtCase> &cases)
{
    if (names(cases, name))
        return true;
    for (const QString &file : CaseStore::allFiles())
        if (names(CaseStore::loadFile(file), name))
            return true;
    return false;
}

void trash(const QString &name)
{
    const QString path = pathOf(name);
    if (!path.isEmpty() && !QFile::moveToTrash(path))
        QFile::remove(path);
}

void remove(const QString &name)
{
    const QString path = pathOf(name);
    if (!path.isEmpty())
        QFile::remove(path);
}

} // namespace ActFiles
