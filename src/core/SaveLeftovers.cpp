#include "SaveLeftovers.h"

#include "AppPaths.h"
#include "FileLock.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

namespace {

// What the random part of a temporary copy's name can be: six letters, each drawn from both cases.
bool readsAsWord(const QString &letters)
{
    // A person names a copy with a word ("backup", "BROKEN", "Before"); six random letters of both cases are
    // that only now and then, and such a copy is left rather than a person's file taken.
    const QString rest = letters.mid(1);
    return letters == letters.toLower() || letters == letters.toUpper() ||
           (letters.at(0).isUpper() && rest == rest.toLower());
}

} // namespace

QString SaveLeftovers::storeFileOf(const QString &name, bool inBackups)
{
    static const QRegularExpression root(
        QStringLiteral(R"(\A((?:cases|tasks)(?:_[^/]+)?\.json)\.(new-)?([A-Za-z]{6})\z)"));
    static const QRegularExpression backups(
        QStringLiteral(R"(\A((?:backup_[^/]+\.json)|(?:conflict_[^/]+\.conflict))\.(new-)?([A-Za-z]{6})\z)"));
    const QRegularExpressionMatch m = (inBackups ? backups : root).match(name);
    if (!m.hasMatch())
        return {};
    // "new-" marks our own first creations: no person's name looks so.
    if (m.capturedView(2).isEmpty() && readsAsWord(m.captured(3)))
        return {};
    return m.captured(1);
}

QStringList SaveLeftovers::removeIn(const QString &folder, bool inBackups)
{
    QStringList removed;
    const QDir dir(folder);
    // Regular files only: a folder or a link of that name is nobody's save.
    const QStringList names = dir.entryList(QDir::Files | QDir::Hidden | QDir::NoSymLinks, QDir::Name);
    for (const QString &name : names) {
        const QString store = storeFileOf(name, inBackups);
        if (store.isEmpty())
            continue;
        const FileLock lock(dir.filePath(store));
        if (!lock.isLocked())
            continue; // another process saves that file now; its copy may be the one it is writing
        if (QFile::remove(dir.filePath(name)))
            removed.append(name);
    }
    return removed;
}

QStringList SaveLeftovers::removeAll()
{
    const QString root = AppPaths::container();
    QStringList removed = removeIn(root, false);
    const QString backups = root + QStringLiteral("/Backups");
    for (const QString &name : removeIn(backups, true))
        removed.append(QStringLiteral("Backups/") + name);
    return removed;
}
