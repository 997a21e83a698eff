#include "Settings.h"
#include "TestMain.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonArray>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

// A settings domain is one JSON file: keys kept exactly, every change written at once, other writers seen.
class tst_Settings : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

private Q_SLOTS:
    void keysKeptExactly()
    {
        const QString path = m_dir.filePath(QStringLiteral("a/settings.json"));
        Settings s(path);
        const QString pin = QStringLiteral("fp:https://host.example:8787/api");
        const QString queue = QStringLiteral("pendingPut:https://host:8787|me@example.com");
        QVERIFY(s.setValue(pin, QStringLiteral("AB:CD")));
        QVERIFY(s.setValue(queue, QJsonArray{QStringLiteral("1"), QStringLiteral("2")}));
        QVERIFY(s.setValue(QStringLiteral("notify"), true));

        Settings other(path); // another reader of the same file
        QCOMPARE(other.string(pin), QStringLiteral("AB:CD"));
        QCOMPARE(other.stringList(queue), (QStringList{QStringLiteral("1"), QStringLiteral("2")}));
        QVERIFY(other.flag(QStringLiteral("notify")));
        QVERIFY(other.keys().contains(queue));
        QVERIFY(other.remove(pin));
        QVERIFY(!s.contains(pin)); // the first one sees the removal
    }

    void damagedFileReadsEmptyAndIsReplaced()
    {
        const QString path = m_dir.filePath(QStringLiteral("broken.json"));
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("{ not json");
        f.close();
        Settings s(path);
        QVERIFY(s.keys().isEmpty());
        QVERIFY(s.setValue(QStringLiteral("lang"), QStringLiteral("hy")));
        QCOMPARE(Settings(path).string(QStringLiteral("lang")), QStringLiteral("hy"));
    }

    void writeFailureKeepsValueInMemory()
    {
        const QString blocker = m_dir.filePath(QStringLiteral("file"));
        QFile f(blocker);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.close();
        Settings s(blocker + QStringLiteral("/settings.json")); // its folder is a file
        QVERIFY(!s.setValue(QStringLiteral("theme"), QStringLiteral("sage")));
        QCOMPARE(s.string(QStringLiteral("theme")), QStringLiteral("sage"));
    }

    void anotherProcessSeesTheWrite()
    {
        const QString path = m_dir.filePath(QStringLiteral("shared.json"));
        Settings s(path);
        QCOMPARE(s.string(QStringLiteral("theme"), QStringLiteral("ivory")), QStringLiteral("ivory"));
        QProcess child;
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--write"), path});
        QVERIFY(child.waitForFinished(TestMain::hangGuardMs));
        QCOMPARE(child.exitCode(), 0);
        QCOMPARE(s.string(QStringLiteral("theme")), QStringLiteral("midnight"));
    }
};

// A second process writing the settings file.
std::optional<int> writerMode(int argc, char **argv)
{
    if (argc == 3 && qstrcmp(argv[1], "--write") == 0) {
        Settings s(QString::fromLocal8Bit(argv[2]));
        return s.setValue(QStringLiteral("theme"), QStringLiteral("midnight")) ? 0 : 1;
    }
    return std::nullopt;
}

PELLANOR_TEST_MAIN(tst_Settings, .setUp = writerMode)

#include "tst_Settings.moc"
