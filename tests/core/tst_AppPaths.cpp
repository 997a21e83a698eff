#include "AppPaths.h"
#include "TestMain.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

// The storage root: the shared folder when writable, else the application's own folder.
class tst_AppPaths : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        qputenv("XDG_DATA_HOME", QFile::encodeName(m_dir.filePath(QStringLiteral("data"))));
    }

    void writableSharedFolderIsChosen()
    {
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
        QCOMPARE(AppPaths::choose(blocker + QStringLiteral("/group"), fallback), fallback);
        QVERIFY(QDir(fallback).exists());
    }

    void noSharedFolderUsesFallback()
    {
        const QString fallback = m_dir.filePath(QStringLiteral("own4"));
        QCOMPARE(AppPaths::choose(QString(), fallback), fallback);
        QVERIFY(!QFile::exists(fallback + QStringLiteral("/.write-test")));
    }

    void containerIsChosenOnceAndActsComeBack()
    {
        const QString root = AppPaths::container();
        QCOMPARE(root, AppPaths::sharedCandidate());
        QVERIFY(root.startsWith(m_dir.path()));
        QVERIFY(QDir(root).removeRecursively());
        QCOMPARE(AppPaths::container(), root); // not chosen again
        const QString acts = AppPaths::acts();
        QCOMPARE(acts, root + QStringLiteral("/Acts"));
        QVERIFY(QDir(acts).exists());
        QVERIFY(QDir(acts).removeRecursively());
        QVERIFY(QDir(AppPaths::acts()).exists());
    }
};

PELLANOR_TEST_MAIN(tst_AppPaths)
#include "tst_AppPaths.moc"
