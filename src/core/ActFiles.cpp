#include "ActFiles.h"

#include "AppPaths.h"
#include "CaseFiles.h"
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

// Moves the names some case of `cases` refers to from `open` to `named`.
void takeNamed(const QList<CourtCase> &cases, QSet<QString> *open, QSet<QString> *named)
{
    for (const CourtCase &c : cases)
        for (const CaseAttachment &a : c.attachments)
            if (a.file && open->remove(*a.file))
                named->insert(*a.file);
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

QSet<QString> stillNamed(const QStringList &names, const QList<CourtCase> &cases)
{
    QSet<QString> open(names.cbegin(), names.cend());
    QSet<QString> named;
    takeNamed(cases, &open, &named);
    // Each case file is read once for all the names, and no more once every name is found.
    const QStringList files = open.isEmpty() ? QStringList() : CaseFiles::allFiles();
    for (qsizetype i = 0; i < files.size() && !open.isEmpty(); ++i)
        takeNamed(CaseStore::loadFile(files[i]), &open, &named);
    return named;
}

bool isNamed(const QString &name, const QList<CourtCase> &cases)
{
    return stillNamed({name}, cases).contains(name);
}

void trashUnnamed(const QStringList &names, const QList<CourtCase> &cases)
{
    const QSet<QString> named = stillNamed(names, cases);
    for (const QString &name : names)
        if (!named.contains(name))
            trash(name);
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
