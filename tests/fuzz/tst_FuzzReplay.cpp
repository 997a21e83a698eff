#include "FuzzTargets.h"
#include "TestMain.h"

#include <QDir>
#include <QFile>
#include <QTest>

// Every input stored for a fuzz target (our seeds and every finding once fixed) goes through the same entry
// the fuzzer calls, so a fixed crash stays fixed in the normal build.
class tst_FuzzReplay : public QObject
{
    Q_OBJECT

    static QDir inputs(const QString &target)
    {
        return QDir(QStringLiteral(PELLANOR_FUZZ_CORPUS "/") + target);
    }

private Q_SLOTS:
    void everyTargetHasInputs()
    {
        for (const FuzzTargets::Target &t : FuzzTargets::all())
            QVERIFY2(!inputs(t.name).entryList(QDir::Files).isEmpty(), qPrintable(t.name));
    }

    void replay_data()
    {
        QTest::addColumn<int>("target");
        QTest::addColumn<QString>("path");
        const QList<FuzzTargets::Target> &targets = FuzzTargets::all();
        for (int i = 0; i < targets.size(); ++i) {
            const QDir dir = inputs(targets[i].name);
            for (const QString &file : dir.entryList(QDir::Files, QDir::Name))
                QTest::newRow(qPrintable(targets[i].name + u'/' + file)) << i << dir.filePath(file);
        }
    }
    void replay()
    {
        QFETCH(int, target);
        QFETCH(QString, path);
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray input = f.readAll();
        const QString failure = FuzzTargets::all().at(target).run(input);
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
    }
};

PELLANOR_TEST_MAIN(tst_FuzzReplay, .app = TestMain::App::gui)
#include "tst_FuzzReplay.moc"
