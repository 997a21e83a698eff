/*
 * Turns a list of backup paths into a tree of menu entries, without creating any widget. build
 * sets the fixed items around a divider and hangs the result of recent under a submenu entry.
 */
#include "BackupMenuModel.h"

#include "L10n.h"

#include <QFileInfo>

using namespace Qt::Literals::StringLiterals;

namespace BackupMenuModel {

namespace {
Entry item(Action action, const QString &key, const QString &symbol)
{
    Entry e;
    e.action = action;
    e.title = L(key);
    e.symbol = symbol;
    return e;
}
} // namespace

QString recentTitle(const QString &path)
{
    QString name = QFileInfo(path).fileName();
    // The extension is what follows the last dot.
    const qsizetype dot = name.lastIndexOf(u'.');
    // A dot in first place is no extension, so ".dat" stays whole instead of becoming empty;
    // "backup_12.v2.dat" ends up as "12.v2".
    if (dot > 0)
        name.truncate(dot);
    return name.remove(u"backup_"_s);
}

QList<Entry> recent(const QStringList &backups)
{
    QList<Entry> out;
    if (backups.isEmpty()) {
        Entry none = item(Action::none, u"b.none"_s, {});
        none.enabled = false;
        out.append(none);
        return out;
    }
    // Takes the front of the list in its given order; with fewer files than the limit, mid returns
    // just those.
    for (const QString &path : backups.mid(0, recentLimit)) {
        Entry e;
        e.action = Action::restoreRecent;
        e.title = recentTitle(path);
        e.path = path;
        out.append(e);
    }
    return out;
}

QList<Entry> build(const QStringList &backups)
{
    Entry divider;
    divider.kind = Entry::Kind::divider;
    // The entry has no action of its own, since choosing it only opens its children.
    Entry submenu = item(Action::none, u"b.recent"_s, {});
    submenu.kind = Entry::Kind::submenu;
    submenu.children = recent(backups);
    return {item(Action::toFolder, u"b.toFolder"_s, u"folder.badge.plus"_s),
            item(Action::restoreFile, u"b.restoreFile"_s, u"arrow.counterclockwise"_s),
            divider,
            item(Action::quick, u"b.quick"_s, u"bolt"_s),
            submenu,
            item(Action::showFolder, u"showFinder"_s, u"magnifyingglass"_s)};
}

} // namespace BackupMenuModel
