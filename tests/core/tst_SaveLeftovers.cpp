/*
 * Checks which files SaveLeftovers::removeAll deletes from the storage folder: copies left by
 * saves that never finished, and nothing that merely resembles them. The table test puts one named
 * file beside a store file, a folder and a link, then compares both the returned list and the
 * disk. The last test uses a name picked by Qt and shows that a copy stays while another holder
 * has the lock of its store file, and goes once that lock is released.
 */
#include "HeldLock.h"
#include "TestHome.h"
#include "TestMain.h"

#include "AppPaths.h"
#include "FileLock.h"
#include "SaveLeftovers.h"

#include <QDir>
#include <QFile>
#include <QTemporaryFile>
#include <QTest>

#include <memory>

using namespace Qt::Literals::StringLiterals;

class tst_SaveLeftovers : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QVERIFY(m_home.isValid()); }
    // Runs before each data row too, so a file left by one row cannot appear in the next row's
    // list of removed names.
    void init()
    {
        TestHome::clear();
        QDir(AppPaths::container() + u"/Backups"_s).removeRecursively();
    }
    // Undoes the limit of 0 set in copyOfAFileBeingSavedStays, also when a failed check leaves
    // that test early.
    void cleanup() { FileLock::setWaitLimit(-1); }

    void onlyOurCopiesGo_data();
    void onlyOurCopiesGo();
    void copyOfAFileBeingSavedStays();

private:
    TestHome m_home;
};

// A name goes when a known store file name is followed by a dot and six letters of mixed case, and
// it lies in the folder where that kind of file is saved.
void tst_SaveLeftovers::onlyOurCopiesGo_data()
{
    QTest::addColumn<QString>("name"); // in the storage root, or "Backups/…"
    QTest::addColumn<bool>("removed");

    QTest::newRow("case file's copy") << u"cases.json.QkTbzR"_s << true;
    QTest::newRow("task file's copy") << u"tasks.json.mWxPaq"_s << true;
    QTest::newRow("a profile's case file") << u"cases_a1b2.json.ZZyqrT"_s << true;
    QTest::newRow("a profile's task file") << u"tasks_a1b2.json.pQrsTu"_s << true;
    // The one ending here that is not six random letters: it is matched as a fixed word.
    QTest::newRow("a first creation's copy") << u"tasks.json.new-backup"_s << true;
    QTest::newRow("a backup's copy") << u"Backups/backup_2025-03-01_09-00-00.json.hGfDsA"_s << true;
    QTest::newRow("a conflict copy's copy")
        << u"Backups/conflict_2025-03-01_09-00-00_X.conflict.aBcDeF"_s << true;

    // "backup", "BROKEN" and "Before" also have six letters, so length does not tell them from
    // Qt's endings. The regular letter case does, and it keeps copies people named by hand.
    QTest::newRow("a person's copy, lower case") << u"cases.json.backup"_s << false;
    QTest::newRow("a person's copy, upper case") << u"cases.json.BROKEN"_s << false;
    QTest::newRow("a person's copy, capitalised") << u"tasks.json.Before"_s << false;
    QTest::newRow("digits") << u"cases.json.ab12Cd"_s << false;
    QTest::newRow("five letters") << u"cases.json.aBcDe"_s << false;
    QTest::newRow("seven letters") << u"cases.json.aBcDeFg"_s << false;
    QTest::newRow("the store file itself") << u"cases.json"_s << false;
    QTest::newRow("a damaged file set aside") << u"cases.json.unreadable-20250301-091500"_s << false;
    QTest::newRow("another program's file") << u"notes.txt.QkTbzR"_s << false;
    QTest::newRow("another json file") << u"other.json.QkTbzR"_s << false;
    // The ending is right but the folder is wrong. Backup copies count only inside Backups, and
    // copies of case files only outside it.
    QTest::newRow("a backup copy outside the backups")
        << u"backup_2025-03-01_09-00-00.json.hGfDsA"_s << false;
    QTest::newRow("a case file's copy inside the backups") << u"Backups/cases.json.QkTbzR"_s << false;
    QTest::newRow("a backup itself") << u"Backups/backup_2025-03-01_09-00-00.json"_s << false;
}

void tst_SaveLeftovers::onlyOurCopiesGo()
{
    QFETCH(QString, name);
    QFETCH(bool, removed);
    const QString root = AppPaths::container();
    QVERIFY(QDir().mkpath(root + u"/Backups"_s));
    // The store file and a whole copy of it, as a save killed before its rename leaves them.
    const QString path = root + u'/' + name;
    QVERIFY(TestHome::put(u"cases.json"_s, "[]"));
    // In the row for the store file itself this is the same file as above, rewritten with the same
    // two bytes.
    QFile copy(path);
    QVERIFY(copy.open(QIODevice::WriteOnly));
    QVERIFY(copy.write("[]") == 2);
    copy.close();
    const QString keptFolder = root + u"/cases.json.XyZabc"_s; // a folder of that name is nobody's save
    QVERIFY(QDir().mkpath(keptFolder));
    const QString keptLink = root + u"/cases.json.LmNopQ"_s; // nor is a link
    QVERIFY(QFile::link(TestHome::path(u"cases.json"_s), keptLink));

    const QStringList gone = SaveLeftovers::removeAll();
    // Names are reported relative to the storage root, with "Backups/" in front where it applies.
    // Comparing the whole list also shows that the folder and the link were not touched.
    QCOMPARE(gone, removed ? QStringList{name} : QStringList());
    QCOMPARE(QFile::exists(path), !removed);
    QVERIFY(QFile::exists(TestHome::path(u"cases.json"_s)));
    QVERIFY(QFileInfo(keptFolder).isDir());
    QVERIFY(QFileInfo(keptLink).isSymLink());
}

void tst_SaveLeftovers::copyOfAFileBeingSavedStays()
{
    // A copy just as QSaveFile names it, made by Qt itself; one whose letters read as a word is left.
    std::unique_ptr<QTemporaryFile> copy;
    // With evenly random letters each of the three word-like shapes has a chance of 1 in 64,
    // together 3 in 64, so a second try is seldom needed and a hundred are ample.
    for (int tries = 0; tries < 100 && !copy; ++tries) {
        copy = std::make_unique<QTemporaryFile>(TestHome::path(u"tasks.json.XXXXXX"_s));
        QVERIFY(copy->open());
        // An empty result means the name is not taken for a leftover. Dropping the object deletes
        // its file, since auto-removal is still on, and lets the loop try again.
        if (SaveLeftovers::storeFileOf(QFileInfo(copy->fileName()).fileName(), false).isEmpty())
            copy.reset();
    }
    QVERIFY(copy);
    // From here the file must go through removeAll alone, not through the destructor.
    copy->setAutoRemove(false);
    const QString name = QFileInfo(copy->fileName()).fileName();
    QCOMPARE(SaveLeftovers::storeFileOf(name, false), u"tasks.json"_s);

    {
        // Another process saves "tasks.json" now: its copy may be the one it is writing.
        const HeldLock other(TestHome::path(u"tasks.json"_s));
        QVERIFY(other.isHeld());
        // With no waiting, removeAll gives up on the held lock at once instead of stalling the
        // test.
        FileLock::setWaitLimit(0);
        QVERIFY(SaveLeftovers::removeAll().isEmpty());
        QVERIFY(QFile::exists(copy->fileName()));
    }
    // The other lock ended with the block above, so the same call now removes the very copy it had
    // left.
    QCOMPARE(SaveLeftovers::removeAll(), QStringList{name});
    QVERIFY(!QFile::exists(copy->fileName()));
}

PELLANOR_TEST_MAIN(tst_SaveLeftovers)
#include "tst_SaveLeftovers.moc"
