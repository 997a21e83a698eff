/*
 * Checks how AppPaths picks the folder for the user's data. The earlier cases call choose() with a
 * shared and a fallback path under one temporary folder, then look at the path that came back and
 * at what is left on disk. They share that temporary folder, so every case uses folder names of
 * its own. The last two cases go through container(), which keeps its first answer for the
 * process, so initTestCase() has to set the environment before either of them runs.
 */
#include "../app/FullDisk.h"
#include "AppPaths.h"
#include "TestMain.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

using namespace Qt::Literals::StringLiterals;

// The storage root: the folder that holds the user's files, else the shared folder when writable, else the
// application's own folder.
class tst_AppPaths : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // Points the data location into the temporary folder. Set after the first container() call
        // it would have no effect, and the tests would work in the real data folder.
        qputenv("XDG_DATA_HOME", QFile::encodeName(m_dir.filePath(QStringLiteral("data"))));
    }

    void writableSharedFolderIsChosen()
    {
        // Neither folder exists beforehand: a shared path that is merely missing still counts as
        // usable.
        const QString shared = m_dir.filePath(QStringLiteral("shared"));
        const QString fallback = m_dir.filePath(QStringLiteral("own"));
        QCOMPARE(AppPaths::choose(shared, fallback), shared);
        QVERIFY(!QFile::exists(shared + QStringLiteral("/.write-test")));
        QVERIFY(!QDir(fallback).exists());
    }

    void readOnlySharedFolderFallsBack()
    {
        if (::geteuid() == 0)
            QSKIP("root writes into read-only folders");
        const QString shared = m_dir.filePath(QStringLiteral("locked"));
        QVERIFY(QDir().mkpath(shared));
        // The folder can be read and entered but not written, so its existence alone must not be
        // enough to choose it.
        QVERIFY(QFile::setPermissions(shared, QFile::ReadOwner | QFile::ExeOwner));
        const QString fallback = m_dir.filePath(QStringLiteral("own2"));
        QCOMPARE(AppPaths::choose(shared, fallback), fallback);
        QVERIFY(QDir(fallback).exists());
        QVERIFY(!QFile::exists(shared + QStringLiteral("/.write-test")));
        QFile::setPermissions(shared, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    void unwritableSharedPathFallsBack()
    {
        // A regular file where the folder should be cannot take the test write, even for root.
        const QString blocker = m_dir.filePath(QStringLiteral("blocker"));
        QFile f(blocker);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.close();
        const QString fallback = m_dir.filePath(QStringLiteral("own3"));
        // The parent of "group" is a regular file, so the folder cannot be made.
        QCOMPARE(AppPaths::choose(blocker + QStringLiteral("/group"), fallback), fallback);
        QVERIFY(QDir(fallback).exists());
    }

    void noSharedFolderUsesFallback()
    {
        const QString fallback = m_dir.filePath(QStringLiteral("own4"));
        QCOMPARE(AppPaths::choose(QString(), fallback), fallback);
        QVERIFY(!QFile::exists(fallback + QStringLiteral("/.write-test")));
    }

    // A folder holding the user's files stays the root on a full disk, or when the other folder has none:
    // nothing is saved to another, empty folder.
    void folderWithFilesIsTheRoot_data()
    {
        // The value "shared" puts the file in the shared folder; any other value puts it in the
        // fallback.
        QTest::addColumn<QString>("holder");
        QTest::addColumn<QString>("file");
        QTest::newRow("shared, full, tasks") << u"shared"_s << u"tasks.json"_s;
        QTest::newRow("shared, full, a profile's cases") << u"shared"_s << u"cases_p.json"_s;
        QTest::newRow("own folder, the shared one empty") << u"own"_s << u"cases.json"_s;
    }
    void folderWithFilesIsTheRoot()
    {
        QFETCH(QString, holder);
        QFETCH(QString, file);
        // The row's tag is part of both paths, so no row finds the files of another.
        const QString tag = QString::fromLatin1(QTest::currentDataTag());
        const QString shared = m_dir.filePath(u"s-"_s + tag);
        const QString fallback = m_dir.filePath(u"o-"_s + tag);
        const QString folder = holder == u"shared"_s ? shared : fallback;
        // Set up before the file is written but filled only afterwards, so that the two bytes of
        // the file still fit.
        FullDisk disk(folder);
        QFile data(folder + u'/' + file);
        QVERIFY(data.open(QIODevice::WriteOnly));
        data.write("[]");
        data.close();
        if (holder == u"shared"_s)
            QVERIFY(disk.fill());
        // The third row reaches this with a shared path that could be made, as in the first test,
        // yet the file in the fallback decides.
        const QString root = AppPaths::choose(shared, fallback);
        disk.free();
        QCOMPARE(root, folder);
        if (holder == u"shared"_s)
            QVERIFY(!QDir(fallback).exists());
        QVERIFY(!QFile::exists(folder + u"/.write-test"_s));
    }

    void containerIsChosenOnceAndActsComeBack()
    {
        const QString root = AppPaths::container();
        QCOMPARE(root, AppPaths::sharedCandidate());
        QVERIFY(root.startsWith(m_dir.path()));
        QVERIFY(QDir(root).removeRecursively());
        QCOMPARE(AppPaths::container(), root); // not chosen again
        // The whole root was removed above, so acts() has to make the root again along with its
        // own folder.
        const QString acts = AppPaths::acts();
        QCOMPARE(acts, root + QStringLiteral("/Acts"));
        QVERIFY(QDir(acts).exists());
        QVERIFY(QDir(acts).removeRecursively());
        QVERIFY(QDir(AppPaths::acts()).exists());
    }

    // Why the root cannot be written, in the system's words, while its disk is full; nothing once there is
    // room.
    void writeProblemOfTheRoot()
    {
        QCOMPARE(AppPaths::writeProblem(), QString());
        // Acts on the root already chosen: a disk that fills up later must be reported, not
        // answered with another folder.
        FullDisk disk(AppPaths::container());
        QVERIFY(disk.fill());
        QCOMPARE(AppPaths::writeProblem(), disk.reason());
        disk.free();
        QCOMPARE(AppPaths::writeProblem(), QString());
        // A full disk can accept a new, empty file and refuse its bytes, so a failed attempt has
        // to clean up too.
        QVERIFY(!QFile::exists(AppPaths::container() + u"/.write-test"_s));
    }
};

PELLANOR_TEST_MAIN(tst_AppPaths)
#include "tst_AppPaths.moc"
