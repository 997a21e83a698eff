#include "HeldLock.h"
#include "TestHome.h"
#include "TestMain.h"

#include "CaseStore.h"
#include "Clock.h"
#include "FileLock.h"
#include "FileStore.h"
#include "IsoDate.h"
#include "L10n.h"
#include "RecordCoder.h"
#include "Settings.h"
#include "TaskStore.h"
#include "UuidText.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QSet>
#include <QTest>

#include <memory>

using namespace Qt::Literals::StringLiterals;

// Store files written by several processes at once: each writer holds the file from its re-read through its
// rename, so no acknowledged edit of one is undone by another; a writer that cannot get the file in time says
// so and writes nothing.
class tst_StoreProcesses : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { FileStore::setOwner(true); }
    void init()
    {
        TestHome::clear();
        Settings::group().setValue(u"lastBackup"_s, QString::fromLatin1(IsoDate::format(Clock::now())));
    }
    void cleanup() { FileLock::setWaitLimit(-1); }

    // The application's store ticking tasks, two widget processes ticking theirs, a fourth process deleting,
    // on one file. The application's first save is held open between its re-read and its write until every
    // other writer has either finished or found the file held; then all go on. Every edit a writer reported
    // as written is in the final file.
    void concurrentWritersLoseNoEdit()
    {
        constexpr int perWriter = 80;
        const QStringList modes{u"hold"_s, u"toggle"_s, u"toggle"_s, u"remove"_s};
        QList<MatrixTask> seeds;
        for (int i = 0; i < perWriter * modes.size(); ++i)
            seeds.append(MatrixTask::create(u"task %1"_s.arg(i), Quadrant(i % 4)));
        QVERIFY(TestHome::put(TaskStore::defaultFile, RecordCoder::encodeTasks(seeds)));

        std::vector<std::unique_ptr<QProcess>> writers;
        QList<QByteArray> said(modes.size());
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(u"DBUS_SESSION_BUS_ADDRESS"_s, u"unix:path=/nonexistent"_s); // no reload signals to others
        for (qsizetype w = 0; w < modes.size(); ++w) {
            QStringList args{modes.at(w)};
            for (int i = 0; i < perWriter; ++i)
                args.append(UuidText::toString(seeds.at(w * perWriter + i).id));
            auto p = std::make_unique<QProcess>();
            p->setProcessEnvironment(env);
            p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
            connect(p.get(), &QProcess::readyReadStandardOutput, this,
                    [&said, w, p = p.get()] { said[w] += p->readAllStandardOutput(); });
            p->start(QStringLiteral(TASK_WRITER), args);
            QVERIFY2(p->waitForStarted(TestMain::hangGuardMs), qPrintable(p->errorString()));
            writers.push_back(std::move(p));
        }
        const auto hasSaid = [&said](qsizetype w, const char *line) {
            return said.at(w).split('\n').contains(QByteArray(line));
        };
        for (qsizetype w = 0; w < modes.size(); ++w)
            QTRY_VERIFY(hasSaid(w, "ready"));
        writers.front()->write("go\n");
        QTRY_VERIFY(hasSaid(0, "holding"));
        for (qsizetype w = 1; w < modes.size(); ++w)
            writers.at(w)->write("go\n");
        for (qsizetype w = 1; w < modes.size(); ++w)
            QTRY_VERIFY(writers.at(w)->state() == QProcess::NotRunning || hasSaid(w, "waiting"));
        writers.front()->write("release\n");

        QSet<QUuid> ticked;
        QSet<QUuid> removed;
        int acknowledged = 0;
        for (qsizetype w = 0; w < modes.size(); ++w) {
            QProcess &p = *writers.at(w);
            QVERIFY(p.state() == QProcess::NotRunning || p.waitForFinished(TestMain::hangGuardMs));
            QCOMPARE(p.exitStatus(), QProcess::NormalExit);
            QCOMPARE(p.exitCode(), 0);
            said[w] += p.readAllStandardOutput();
            for (const QByteArray &line : said.at(w).split('\n')) {
                const std::optional<QUuid> id = UuidText::parse(QString::fromLatin1(line.trimmed()));
                if (!id)
                    continue;
                ++acknowledged;
                (modes.at(w) == u"remove"_s ? removed : ticked).insert(*id);
            }
        }

        const std::optional<QList<MatrixTask>> final =
            RecordCoder::decodeTasks(TestHome::bytes(TaskStore::defaultFile));
        QVERIFY(final);
        int lost = 0;
        QSet<QUuid> present;
        for (const MatrixTask &t : *final) {
            present.insert(t.id);
            if (removed.contains(t.id))
                ++lost; // a deletion undone
            if (ticked.contains(t.id) && !t.done)
                ++lost; // a completion undone
        }
        for (const QUuid &id : std::as_const(ticked))
            if (!present.contains(id))
                ++lost;
        qInfo("%d edits acknowledged by %d processes, %d lost", acknowledged, int(modes.size()), lost);
        QCOMPARE(acknowledged, perWriter * int(modes.size()));
        QCOMPARE(lost, 0);
        QCOMPARE(final->size(), qsizetype(perWriter * (modes.size() - 1)));
    }

    // A file whose lock another process keeps: the save fails with a clear reason, the file stays as it was,
    // and once the lock is free the next save writes.
    void heldFileIsToldAndLeftAlone_data()
    {
        QTest::addColumn<QString>("store");
        QTest::newRow("tasks") << u"tasks"_s;
        QTest::newRow("cases") << u"cases"_s;
        QTest::newRow("settings") << u"settings"_s;
    }
    void heldFileIsToldAndLeftAlone()
    {
        QFETCH(QString, store);
        TaskStore tasks(TaskStore::defaultFile);
        CaseStore cases(u"cases.json"_s);
        const QString path = store == u"tasks"_s   ? tasks.filePath()
                             : store == u"cases"_s ? cases.filePath()
                                                   : Settings::group().filePath();
        QVERIFY(store != u"cases"_s || cases.save());
        QFile original(path);
        QVERIFY(original.open(QIODevice::ReadOnly));
        const QByteArray held = original.readAll();
        original.close();

        FileLock::setWaitLimit(0);
        {
            HeldLock other(path);
            QVERIFY(other.isHeld());
            if (store == u"tasks"_s) {
                tasks.add(MatrixTask::create(u"kept in memory"_s, Quadrant::plan));
                QCOMPARE(tasks.saveError(), L(u"store.busy"_s));
            } else if (store == u"cases"_s) {
                CourtCase c = CourtCase::blank();
                c.number = u"А40-1/2025"_s;
                cases.upsert(c);
                QCOMPARE(cases.saveError(), L(u"store.busy"_s));
            } else {
                QVERIFY(!Settings::group().setValue(u"kept"_s, true));
            }
            QFile after(path);
            QVERIFY(after.open(QIODevice::ReadOnly));
            QCOMPARE(after.readAll(), held);
        }
        if (store == u"tasks"_s)
            QVERIFY(tasks.save());
        else if (store == u"cases"_s)
            QVERIFY(cases.save());
        else
            QVERIFY(Settings::group().setValue(u"kept"_s, true));
        QFile after(path);
        QVERIFY(after.open(QIODevice::ReadOnly));
        QVERIFY(after.readAll() != held);
    }
};

PELLANOR_TEST_MAIN(tst_StoreProcesses, .home = true)
#include "tst_StoreProcesses.moc"
