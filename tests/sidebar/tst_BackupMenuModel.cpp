/*
 * Feeds made-up backup paths to BackupMenuModel and compares the entries it returns, without
 * opening a menu or creating the files. The files helper lists paths newest first, and the entries
 * must keep that order. Titles are checked alone, then as part of the recent list, and last the
 * whole menu is checked with that list as its submenu.
 */
#include "TestHome.h"
#include "TestMain.h"

#include "BackupMenuModel.h"
#include "L10n.h"

using namespace Qt::Literals::StringLiterals;
using BackupMenuModel::Action;
using BackupMenuModel::Entry;

namespace {
// Returns n paths whose day of the month runs from n down to 1, so n up to 31 gives real dates.
QStringList files(int n)
{
    // Newest first, as the task store lists them.
    QStringList out;
    // The day is padded to two digits: files(2) gives 03-02 and then 03-01.
    for (int i = n; i >= 1; --i)
        out.append(u"/data/Backups/backup_2025-03-%1_10-00-00.json"_s.arg(i, 2, 10, QChar(u'0')));
    return out;
}
} // namespace

// The backups menu as data: its items in order and the recent-backups submenu built from the files found.
class tst_BackupMenuModel : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void titles_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("title");
        QTest::newRow("backup name") << u"/x/Backups/backup_2025-03-05_14-07-09.json"_s
                                     << u"2025-03-05_14-07-09"_s;
        // The prefix is removed inside the name too, and what stands before it is kept.
        QTest::newRow("other name") << u"/x/Backups/Velmora_backup_2025-03-05_14-07.json"_s
                                    << u"Velmora_2025-03-05_14-07"_s;
        QTest::newRow("every occurrence") << u"/x/backup_backup_1.json"_s << u"1"_s;
        QTest::newRow("only the last extension") << u"/x/backup_a.tar.json"_s << u"a.tar"_s;
        QTest::newRow("no prefix") << u"/x/tasks.json"_s << u"tasks"_s;
        // Nothing is left of the name, so the title is empty; QString() compares equal to any
        // empty string.
        QTest::newRow("name is the prefix") << u"/x/backup_.json"_s << QString();
    }
    void titles()
    {
        QFETCH(QString, path);
        QFETCH(QString, title);
        QCOMPARE(BackupMenuModel::recentTitle(path), title);
    }

    void recent_data()
    {
        QTest::addColumn<int>("files");
        QTest::addColumn<int>("listed");
        QTest::newRow("none") << 0 << 0;
        QTest::newRow("one") << 1 << 1;
        QTest::newRow("ten") << 10 << 10;
        QTest::newRow("twelve: the ten newest") << 12 << 10;
        QTest::newRow("thirty") << 30 << 10;
    }
    void recent()
    {
        QFETCH(int, files);
        QFETCH(int, listed);
        // The leading :: is needed because the fetched int named files hides the function here.
        const QStringList paths = ::files(files);
        const QList<Entry> entries = BackupMenuModel::recent(paths);
        // With no backups the submenu still gets one entry, a disabled line of text with no
        // action, so it does not open empty.
        if (listed == 0) {
            QCOMPARE(entries.size(), 1);
            QCOMPARE(entries[0].title, L(u"b.none"_s));
            QVERIFY(!entries[0].enabled);
            QCOMPARE(entries[0].action, Action::none);
            return;
        }
        QCOMPARE(entries.size(), listed);
        // Matching by index proves both order and selection: of twelve files, days 12 to 3 are
        // listed, and 2 and 1 are dropped.
        for (int i = 0; i < listed; ++i) {
            QCOMPARE(entries[i].path, paths[i]);
            QCOMPARE(entries[i].action, Action::restoreRecent);
            QVERIFY(entries[i].enabled);
            QCOMPARE(entries[i].title, BackupMenuModel::recentTitle(paths[i]));
        }
        // Checks the first title without recentTitle, so a fault there cannot hide on both sides:
        // 12 files give 2025-03-12_10-00-00.
        QCOMPARE(entries[0].title, u"2025-03-%1_10-00-00"_s.arg(files, 2, 10, QChar(u'0')));
    }

    void menuOrder()
    {
        const QList<Entry> menu = BackupMenuModel::build(files(2));
        // Checked first, as the lines below index up to 5. The divider and the submenu count as
        // entries.
        QCOMPARE(menu.size(), 6);
        QCOMPARE(menu[0].action, Action::toFolder);
        QCOMPARE(menu[0].title, L(u"b.toFolder"_s));
        QCOMPARE(menu[0].symbol, u"folder.badge.plus"_s);
        QCOMPARE(menu[1].action, Action::restoreFile);
        QCOMPARE(menu[1].symbol, u"arrow.counterclockwise"_s);
        QCOMPARE(menu[2].kind, Entry::Kind::divider);
        QCOMPARE(menu[3].action, Action::quick);
        QCOMPARE(menu[3].title, L(u"b.quick"_s));
        QCOMPARE(menu[3].symbol, u"bolt"_s);
        QCOMPARE(menu[4].kind, Entry::Kind::submenu);
        QCOMPARE(menu[4].title, L(u"b.recent"_s));
        QCOMPARE(menu[4].children.size(), 2);
        QCOMPARE(menu[5].action, Action::showFolder);
        QCOMPARE(menu[5].title, L(u"showFinder"_s));
        QCOMPARE(menu[5].symbol, u"magnifyingglass"_s);
    }
};

PELLANOR_TEST_MAIN(tst_BackupMenuModel, .home = true)
#include "tst_BackupMenuModel.moc"
